#pragma once

#include <QJsonObject>
#include <QString>

class StubService;
struct StubRequest;
struct StubResponse;

// The stub's member: the demo member below, with whatever a test put under the state key
// "member" merged over it (top-level keys replace the demo's). Every route that answers for a
// member reads it from here.
//
//   user_id, phone, password      who can log in
//   load_home                     the "data" of the home request
//   task_manage                   the "data" of the task-progress request
//   isnoread_num                  unread messages
//   auth_key                      the web authentication key
QJsonObject stubDemoMember(const StubService &service);
QJsonObject stubMember(StubService &service);

// Whether the request's "userid" names the stub's member; when it does not, the refusal the
// service gives.
bool stubIsMemberRequest(StubService &service, const StubRequest &request, StubResponse *refusal);

// Replaces one top-level key of the member until the next reset (the way a route's change shows
// in the member's later answers).
void stubStoreMemberKey(StubService &service, const QString &key, const QJsonValue &value);
