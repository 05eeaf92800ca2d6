#pragma once

#include <QWidget>

class ActivityIndicatorView;
class QLabel;

// A load-more line for the foot of a list: a plain view the owner switches between its three
// states (nothing is wired to scrolling).
class QVRefreshFooter : public QWidget
{
    Q_OBJECT

public:
    enum State { PullUp = 0, LoadingMore = 1, AllLoaded = 2 };

    explicit QVRefreshFooter(const QRect &frame, QWidget *parent = nullptr);
    ~QVRefreshFooter() override;

    void setState(int state);
    int state() const { return m_state; }

    ActivityIndicatorView *actor() const { return m_actor; }
    QLabel *loadMoreLabel() const { return m_loadMoreLabel; }
    // Two lines with a dot between them; no state shows it.
    QWidget *noMoreView() const { return m_noMoreView; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ActivityIndicatorView *m_actor = nullptr;
    QLabel *m_loadMoreLabel = nullptr;
    QWidget *m_noMoreView = nullptr;
    int m_state = PullUp;
};
