#pragma once
// What reaches Application->OnException while the object lives; the application's handler before
// it comes back when it goes, however the test leaves its scope.
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace QvTest {

class TReportedErrors {
public:
    // Records each error's message.
    TReportedErrors();
    // Passes each error to handler instead.
    explicit TReportedErrors(std::function<void(std::exception_ptr)> handler);
    ~TReportedErrors();
    TReportedErrors(const TReportedErrors&) = delete;
    TReportedErrors& operator=(const TReportedErrors&) = delete;

    const std::vector<std::string>& Messages() const { return messages_; }

private:
    std::function<void(std::exception_ptr)> previous_;
    std::vector<std::string> messages_;
};

}  // namespace QvTest
