#pragma once

#include <atomic>
#include <functional>
#include <memory>

// Shared by a request's two handlers (each keeps a reference): a handler that runs says so with
// told(); when the last reference goes and neither ran, the client swallowed the answer (a
// `result` "1000" reaches no handler), and untold runs on the main thread at its next turn.
class UntoldOutcome final
{
public:
    static std::shared_ptr<UntoldOutcome> make(std::function<void()> untold);

    explicit UntoldOutcome(std::function<void()> untold);
    UntoldOutcome(const UntoldOutcome &) = delete;
    UntoldOutcome &operator=(const UntoldOutcome &) = delete;
    ~UntoldOutcome();

    void told() { m_told.store(true); }

private:
    std::function<void()> m_untold;
    std::atomic_bool m_told = false;
};
