#pragma once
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

namespace QvTest {

// The platform's units initialized in dependency order for the object's lifetime.
class TPlatformUnits {
public:
    TPlatformUnits()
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
    }
    ~TPlatformUnits()
    {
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
    TPlatformUnits(const TPlatformUnits&) = delete;
    TPlatformUnits& operator=(const TPlatformUnits&) = delete;
};

}  // namespace QvTest
