#pragma once

#include <QObject>
#include <QPointer>

// A delegate the view does not own. When the delegate is also an object, the view sees its end
// and forgets it; any other delegate must outlive the view or be cleared by its owner.
template<class Delegate>
class WeakDelegate final
{
public:
    WeakDelegate() = default;

    Delegate *get() const { return m_isObject && !m_object ? nullptr : m_delegate; }
    void set(Delegate *delegate)
    {
        m_delegate = delegate;
        m_object = dynamic_cast<QObject *>(delegate);
        m_isObject = !m_object.isNull();
    }

private:
    Delegate *m_delegate = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
};
