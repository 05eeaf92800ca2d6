#include "account/untoldoutcome.h"

#include "platform/dispatch.h"

#include <QCoreApplication>

std::shared_ptr<UntoldOutcome> UntoldOutcome::make(std::function<void()> untold)
{
    return std::make_shared<UntoldOutcome>(std::move(untold));
}

UntoldOutcome::UntoldOutcome(std::function<void()> untold) : m_untold(std::move(untold)) {}

UntoldOutcome::~UntoldOutcome()
{
    // The last handler may be let go on another thread, and after the application has ended
    // there is nobody left to tell.
    if (!m_told.load() && m_untold && QCoreApplication::instance())
        dispatchMain(std::move(m_untold));
}
