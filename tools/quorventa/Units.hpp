#pragma once
// The platform's units and the package's, brought up in dependency order on the calling thread,
// which becomes the UI thread, and taken down in reverse when the command ends.
#include <Classes.hpp>
#include <Controls.hpp>
#include <Forms.hpp>
#include <Graphics.hpp>
#include <Messages.hpp>
#include <Syncobjs.hpp>
#include <System.hpp>
#include <Sysutils.hpp>
#include <Typinfo.hpp>
#include <Windows.hpp>
#include <ledScroller.h>

namespace Quorventa {

class TUnits {
public:
    TUnits()
    {
        Sysutils::Initialize();
        System::Initialize();
        Messages::Initialize();
        Typinfo::Initialize();
        Classes::Initialize();
        Graphics::Initialize();
        Windows::Initialize();
        Controls::Initialize();
        Forms::Initialize();
        Syncobjs::Initialize();
        Ledscroller::Initialize();
    }
    ~TUnits()
    {
        Ledscroller::Finalize();
        Syncobjs::Finalize();
        Forms::Finalize();
        Controls::Finalize();
        Windows::Finalize();
        Graphics::Finalize();
        Classes::Finalize();
        Typinfo::Finalize();
        Messages::Finalize();
        System::Finalize();
        Sysutils::Finalize();
    }
    TUnits(const TUnits&) = delete;
    TUnits& operator=(const TUnits&) = delete;
};

}  // namespace Quorventa
