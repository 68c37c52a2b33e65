#include "ReportedErrors.hpp"

#include <utility>

#include <quorventa/Forms.hpp>

namespace QvTest {

TReportedErrors::TReportedErrors()
    : TReportedErrors([this](std::exception_ptr error) {
          try {
              std::rethrow_exception(error);
          } catch (const std::exception& exception) {
              messages_.push_back(exception.what());
          } catch (...) {
              messages_.push_back("an exception that is not a std::exception");
          }
      })
{
}

TReportedErrors::TReportedErrors(std::function<void(std::exception_ptr)> handler)
    : previous_(std::exchange(Forms::Application->OnException, std::move(handler)))
{
}

TReportedErrors::~TReportedErrors() { Forms::Application->OnException = std::move(previous_); }

}  // namespace QvTest
