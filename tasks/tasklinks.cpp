/*
 * Turns an address that a task web page follows into an action and a still-encoded argument. It
 * matches the address against a fixed scheme list for each kind of page and picks the action at
 * the same position. It also splits a task-taken argument into its six fields. Both dispatchers
 * share one helper, so each scheme list and its action list must stay the same length and in the
 * same order.
 */
#include "tasks/tasklinks.h"

#include "foundation/util/commandlink.h"

#include <array>

namespace {

// N ties the two arrays together, so a scheme without an action does not compile. A negative index
// from matchCommandLink means no scheme matched, which yields the default dispatch: action None
// and an empty argument.
template<typename Action, std::size_t N>
LinkDispatch<Action> dispatch(const QString &rawText, const std::array<QString, N> &schemes,
                              const std::array<Action, N> &actions)
{
    const CommandLinkMatch match = matchCommandLink(rawText, schemes);
    if (match.index < 0)
        return {};
    return {actions[std::size_t(match.index)], match.argument};
}

} // namespace

LinkDispatch<TaskListLink> dispatchTaskListLink(const QString &rawText)
{
    static const std::array schemes{QStringLiteral("objc://"),         QStringLiteral("showerror://"),
                                    QStringLiteral("receiveerror://"), QStringLiteral("dopointstask://"),
                                    QStringLiteral("openweb://"),      QStringLiteral("noaccount://")};
    static constexpr std::array actions{TaskListLink::TaskTaken,    TaskListLink::ShowError, TaskListLink::ReceiveError,
                                        TaskListLink::DoPointsTask, TaskListLink::OpenWeb,   TaskListLink::NoAccount};
    return dispatch(rawText, schemes, actions);
}

LinkDispatch<TaskPageLink> dispatchTaskPageLink(const QString &rawText)
{
    static const std::array schemes{QStringLiteral("opengood://"),   QStringLiteral("openkouling://"),
                                    QStringLiteral("opensearch://"), QStringLiteral("openweb://"),
                                    QStringLiteral("opencutpic://"), QStringLiteral("showerror://"),
                                    QStringLiteral("givuptask://")};
    static constexpr std::array actions{TaskPageLink::OpenGood, TaskPageLink::OpenKouling, TaskPageLink::OpenSearch,
                                        TaskPageLink::OpenWeb,  TaskPageLink::OpenWeb,     TaskPageLink::ShowError,
                                        TaskPageLink::GiveUp};
    return dispatch(rawText, schemes, actions);
}

std::optional<TakenTask> takenTask(const QString &argument)
{
    // Example: an argument that splits into seven fields gives a task from the first six, while
    // one that splits into five gives nothing.
    const QStringList fields = commandLinkFields(argument);
    if (fields.size() < 6)
        return std::nullopt;
    return TakenTask{fields.at(0), fields.at(1), fields.at(2), fields.at(3), fields.at(4), fields.at(5)};
}
