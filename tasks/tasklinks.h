#pragma once

#include <QString>

#include <optional>

// What the task pages do with the command links their web pages follow. The schemes are tested
// in a fixed order and the first one the address contains wins, so an address holding two of
// them is read as the earlier one.

enum class TaskListLink {
    None,         // not a command link: the page loads it
    TaskTaken,    // "objc://"
    ShowError,    // "showerror://"
    ReceiveError, // "receiveerror://"
    DoPointsTask, // "dopointstask://"
    OpenWeb,      // "openweb://"
    NoAccount,    // "noaccount://"
};

enum class TaskPageLink {
    None,
    OpenGood,    // "opengood://"
    OpenKouling, // "openkouling://"
    OpenSearch,  // "opensearch://"
    OpenWeb,     // "openweb://" or else "opencutpic://"
    ShowError,   // "showerror://"
    GiveUp,      // "givuptask://"
};

template<typename Action>
struct LinkDispatch
{
    Action action = Action::None;
    QString argument; // still encoded (commandLinkText reads it)
};

LinkDispatch<TaskListLink> dispatchTaskListLink(const QString &rawText);
LinkDispatch<TaskPageLink> dispatchTaskPageLink(const QString &rawText);

// The fields of a task-taken link, in the link's order.
struct TakenTask
{
    QString taskClassify;
    QString taskId;
    QString taskType;
    QString orderId;
    QString taobaoId;
    QString reminder;
};

// Nothing when the argument carries no text or fewer than six fields (fields past the sixth
// are ignored).
std::optional<TakenTask> takenTask(const QString &argument);
