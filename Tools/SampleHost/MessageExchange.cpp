/*
 * Plays one exchange of messages between two users of a simulated project. ReadMessagingScene
 * checks the scenario's scene against the declared world; ExchangeMessages then opens the project,
 * attaches observers, has the sender write in a session of its own and pumps the message loop
 * until the message is reported. ShowNewMessage follows it through bubble and palette, and Answer
 * sends the reply. The observers run only while the loop is pumped, so waiting goes through
 * PumpUntil, and a step that fails ends the scene through FailScene or an exception.
 */
#include "MessageExchange.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <Bubblix/BubbleService.hpp>
#include <Communication/ResponseContentException.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <OVCB/Locations.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/Clock.hpp>
#include <QN/Guid.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/ScopeExit.hpp>
#include <ServerSim/World.hpp>
#include <VX/MultiLineEdit.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>
#include <VX/Testing/ScopedScript.hpp>

#include "Messaging/MailClient.hpp"
#include "Messaging/OVClientNewMailNotification.hpp"
#include "Messaging/ProjectMembers.hpp"
#include "Messaging/ReadMailPalette.hpp"
#include "Messaging/SendMailDialog.hpp"
#include "ProjectAccess/ClientProjectConnectionManager.hpp"
#include "ProjectAccess/ReadProjectConnection.hpp"
#include "ScenarioMember.hpp"
#include "SceneFailure.hpp"

namespace SampleHost {

namespace {

// Tells what reaches the message client's observers on the user-interface thread.
class InboxReporter : public OVC::MailClientObserver {
 public:
  explicit InboxReporter(std::FILE* out) : out_(out) {}
  // Detaches here, while the overrides still exist, so no source can call an observer that is
  // already partly destroyed.
  ~InboxReporter() override { DetachFromAllSources(); }
  int news = 0;

  void NewMailExists(OVC::MailClient&, MailArrayRef mails, RefreshMailListReason::Value reason) override {
    // Counts calls, not messages: a refresh that brings three messages adds 1. ExchangeMessages
    // compares the count with an earlier value to see that something new came.
    ++news;
    for (const auto& mail : *mails) {
      std::fprintf(out_, "    new message from %s (%s): \"%s\"\n", mail->GetSender().ToUtf8().c_str(),
                   reason == RefreshMailListReason::ServerSignal ? "the server's signal" : "the first refresh",
                   mail->GetBodyText().ToUtf8().c_str());
    }
  }

 protected:
  void _MailListChanged(VM, OVC::MailClient& client) override {
    std::fprintf(out_, "    the inbox holds %zu message(s)\n", client.GetMails().GetSize());
  }

 private:
  std::FILE* out_;
};

class MembersReporter : public OVC::ProjectMembersObserver {
 public:
  ~MembersReporter() override { DetachFromAllSources(); }
  // Set by the first change and never cleared, so it also serves a wait that begins after the
  // change.
  bool changed = false;

 protected:
  void _ProjectMembersChanged(VM) override { changed = true; }
};

// Runs the user-interface message loop until `done` holds, for at most 10 s.
bool PumpUntil(const std::function<bool()>& done) {
  const auto start = std::chrono::steady_clock::now();
  // The condition is tested before the time, so one that already holds returns true without
  // pumping. The limit is looked at only between two pumps, so a long handler can stretch the wait
  // beyond 10 s.
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) return false;
    QN::MessageLoop::GetInstance().Pump();
    // Keeps the loop from taking a whole processor while other threads do the work waited for.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The names of the send dialog's recipients text `shown`, between separators: the form follows each name with the
// separator, the last one too.
std::string RecipientNames(const QN::UniString& shown) {
  std::string names = shown.ToUtf8();
  const std::string separator = OVC::Inner::recipientSeparator.ToUtf8();
  // Takes off one separator at the end and leaves those between names. If the separator were "; ",
  // the text "anna; ben; " would become "anna; ben".
  if (names.ends_with(separator)) names.resize(names.size() - separator.size());
  return names;
}

// The user answers `original` in the send dialog, which the host opens on its own message, and sends it.
void Answer(const OVC::ClientMail& original, OVC::MailClient& client, OVC::ProjectMembers& members,
            OVCB::FDSignalClient& signalClient, HeadlessUser& user, std::FILE* out) {
  using Form = OVC::SendMailDialogBase;
  Form::DestinationList recipients{original.GetSender()};
  OVC::ClientMail answer;
  // Ties the answer to the message it replies to.
  answer.SetParentMailId(original.GetId());
  // Must be in place before Invoke below, which returns only when the dialog is closed; the
  // script's click on the send button is what closes it.
  const VX::Testing::ScopedScript sendScript(
      OVC::SendMailDialog::kDialogId, [&user, out](VX::Testing::DialogDriver& dialog) {
        dialog.SetText(Form::kTextEdit, "Thanks, I am on it.");
        dialog.Idle();
        std::fprintf(out, "    the send dialog \"%s\" showed, to %s\n", dialog.Title().ToUtf8().c_str(),
                     RecipientNames(dialog.Text(Form::kRecipientsText)).c_str());
        user.WritePicture(dialog);
        dialog.Click(Form::kSendButton);
      });
  OVC::SendMailDialog dialog(members, signalClient.GetPresenceService(), recipients, answer, Form::TaskList(), 0,
                             /*showToButton=*/true, nullptr);
  if (!dialog.Invoke()) FailScene("the answer was not sent: the send dialog was cancelled", std::nullopt, user);
  client.SendMail(recipients, answer, nullptr);
  std::fprintf(out, "    the answer \"%s\" went to the outbox\n", answer.GetBodyText().ToUtf8().c_str());
}

// The host's idle polling of the new-message notification: the bubble shows, the user clicks it, and the
// clicked message opens in the read-message palette.
void ShowNewMessage(OVC::OVClientNewMailNotification& notification, OVC::MailClient& client,
                    OVC::ProjectMembers& members, OVCB::FDSignalClient& signalClient, HeadlessUser& user,
                    std::FILE* out) {
  // The first poll puts up the bubble; the click pushed below is picked up by the second poll, so
  // the order of poll, response and poll matters.
  notification.GetNewMailResponses();
  BubbleService* service = BubbleService::Find("New Mail Notification");
  if (service == nullptr || service->GetShown().empty()) {
    std::fprintf(out, "    no bubble showed\n");
    // The lines below rely on this call not returning, as they use `service` and the first shown
    // bubble without another check.
    FailScene("the new message showed no bubble", std::nullopt, user);
  }
  const BubbleService::BubbleRef bubble = service->GetShown().front();
  std::fprintf(out, "    a bubble: \"%s\" from %s\n", bubble->GetTexts().back().text.ToUtf8().c_str(),
               bubble->GetTexts()[2].text.ToUtf8().c_str());
  user.WritePicture(bubble->Render(), "bubble");
  service->PushResponse({2, bubble});
  const QN::Array<OVC::OVClientNewMailNotification::Response> clicked = notification.GetNewMailResponses();
  // The order of the tests matters: element 0 is read only when the array has one, and the palette
  // is opened only for a message that is there.
  if (clicked.IsEmpty() || clicked[0].mail.IsNull() ||
      !OVC::ReadMailPalette::Open(clicked[0].mail, &client, QN::UniString(), &members, &signalClient)) {
    std::fprintf(out, "    the clicked message did not open\n");
    FailScene("the clicked bubble did not open the message in the read-message palette", std::nullopt, user);
  }
  OVC::ReadMailPalette& palette = *OVC::ReadMailPalette::GetCommandPalette();
  const VX::MultiLineEdit body(palette, OVC::ReadMailPalette::kBodyEdit);
  std::fprintf(out, "    clicked: the read-message palette shows \"%s\"\n", body.GetText().ToUtf8().c_str());
  VX::Testing::DialogDriver shown(palette);
  user.WritePicture(shown);
  // Closed before the answer is written. `palette`, `body` and `shown` refer to the closed window
  // from here on; the answer needs only the clicked message, which `clicked` still holds.
  OVC::ReadMailPalette::Destroy(true);
  Answer(*clicked[0].mail, client, members, signalClient, user, out);
}

// The sender writes `message` to the scene's user in the project `projectId` through the server, in a session
// of its own.
void SendAsTheSender(const MessagingScene& scene, const QN::UniString& projectId,
                     const Orvane::Protocol::Message& message) {
  try {
    Orvane::Client::OrvaneClient sender(scene.host, scene.port, scene.sender, scene.senderPassword, /*option=*/true);
    QN::PagedArray<Orvane::Protocol::SessionInfo, 8> own;
    sender.GetSessions(projectId, own, /*ownOnly=*/true, /*withDetails=*/false);
    // Sending needs a session id. A session the sender already has in the project is reused;
    // otherwise StartSession fills in a new one.
    Orvane::Protocol::SessionInfo session = own.IsEmpty() ? Orvane::Protocol::SessionInfo() : own[0];
    if (own.IsEmpty()) sender.StartSession(projectId, 0, session);
    QN::PagedArray<QN::UniString, 8> failed;
    sender.SendMail(session.id, {scene.user}, message, failed);
  } catch (const Communication::ResponseContentException& e) {
    // Turns the server's refusal into the scene's one-line failure, naming the sender and the
    // project. Other kinds of exception pass through unchanged.
    throw SceneFailure("the sender " + scene.sender.ToUtf8() + " cannot write in \"" + scene.project.ToUtf8() +
                       "\": " + RefusalText(e.GetResponseCode(), scene.host, scene.sender));
  }
}

}  // namespace

std::optional<MessagingScene> ReadMessagingScene(const ServerSim::ScenarioValue& document,
                                                 const ServerSim::World& world) {
  const std::optional<ServerSim::ScenarioValue> scene = FindScene(document, "messaging");
  // A scenario without the scene is no error; the caller gets none and has nothing to play.
  if (!scene) return std::nullopt;
  scene->RequireKnownMembers({"host", "port", "project", "user", "sender", "text"});
  ServerSim::Server server = DeclaredServer(scene->At("host"), world);
  const ServerSim::ScenarioValue port = scene->At("port");
  // The pointer leads into the local `server`, so it is good only within this function; the result
  // takes texts and the port, not the module.
  ServerSim::Module* module = server.FindModuleByPort(port.Port());
  // Must not return, as `module` is used right after it.
  if (module == nullptr) port.Refuse("a port of a module of " + server.key.ToUtf8());
  const std::string where = "module " + std::to_string(module->version) + " of " + server.key.ToUtf8();
  const std::vector<ServerSim::ScenarioValue> user = scene->At("user").Items(2);
  const std::vector<ServerSim::ScenarioValue> sender = scene->At("sender").Items(2);
  MessagingScene messaging{server.key,
                           port.Port(),
                           DeclaredProject(scene->At("project"), *module, where),
                           DeclaredUser(user[0], server),
                           user[1].Text(),
                           DeclaredUser(sender[0], server),
                           sender[1].Text(),
                           scene->Text("text")};
  // The server signals a new message to the project's other users only: one to oneself never arrives.
  if (server.users.FindUserByLogin(messaging.sender) == server.users.FindUserByLogin(messaging.user)) {
    // The users found for the two logins are compared, not the texts, so two different texts that
    // lead to one user are refused too.
    sender[0].Refuse("the login of a user other than " + messaging.user.ToUtf8() +
                     " (\"user\"), as the server signals a new message to the project's other users only");
  }
  return messaging;
}

void ExchangeMessages(const MessagingScene& scene, HeadlessUser& user, std::FILE* out) {
  std::fprintf(out, "Messages in \"%s\" on %s:%u, as %s:\n", scene.project.ToUtf8().c_str(),
               scene.host.ToUtf8().c_str(), scene.port, scene.user.ToUtf8().c_str());
  IO::Location location;
  location.SetScheme("orvane");
  location.SetUserName(scene.user);
  // The location carries the password in coded form, while LoginProblem below and the sender's
  // client get theirs as the scenario gives it.
  location.SetPassword(OVCB::CodePassword(scene.password));
  location.SetPort(scene.port);
  OVCB::SetServerName(location, scene.host);
  OVCB::SetProjectName(location, scene.project);
  OVC::ClientProjectConnectionManager manager(location, /*primary=*/true);
  {
    // Opened in a block of its own to find out whether the login and project work; the connection
    // object is gone before messaging starts, and the manager stays.
    OVC::ReadProjectConnection connection(&manager, /*checkNow=*/true);
    if (!connection.IsOpen()) {
      std::fprintf(out, "    the project cannot be opened (check result %d)\n", connection.GetCheckResult());
      FailScene("\"" + scene.project.ToUtf8() + "\" cannot be opened as " + scene.user.ToUtf8() + " (check result " +
                    std::to_string(connection.GetCheckResult()) + ": " + CheckResultText(connection.GetCheckResult()) +
                    ")",
                LoginProblem(scene.host, scene.port, scene.user, scene.password), user);
    }
  }
  OVCB::FDSignalClient& signalClient = *manager.GetSignalClient();
  OVC::ProjectMembers members(signalClient, &manager);
  MembersReporter membersReporter;
  members.Attach(membersReporter);
  // Declared after both objects it uses, so it runs before either is destroyed.
  QN::ScopeExit detachMembers([&] { members.Detach(membersReporter); });
  // Comes after Attach, so that the change it brings about cannot be missed.
  members.Init();
  // A timeout here is not a failure: the member list is left out and the scene goes on.
  if (PumpUntil([&] { return membersReporter.changed; })) {
    for (const auto& [id, user] : members.GetUserDataTable()) {
      std::fprintf(out, "    member %s \"%s\"\n", user.GetLoginName().ToUtf8().c_str(),
                   user.GetFullName().ToUtf8().c_str());
    }
  }
  // Declared before the client that will call it, so it outlives that client.
  InboxReporter inboxReporter(out);
  OVC::MailClient client(signalClient, &manager, &members);
  client.Attach(inboxReporter);
  QN::ScopeExit detachInbox([&] { client.Detach(inboxReporter); });
  OVC::OVClientNewMailNotification notification;
  notification.AttachToMailClient(client);
  // The first refresh has asked the server before the sender writes, so the new message comes by the signal.
  const std::shared_ptr<ServerSim::World> world = ServerSim::World::Current();
  // The result is not looked at: after 10 s without the call the scene goes on, and the wait for
  // the message below decides.
  PumpUntil([&] { return world->CountCalls(scene.host, "GetMailHistorical") > 0; });

  // The sender writes through the server, naming someone else in the header; the server stamps the sender.
  OVC::ClientMail mail;
  mail.SetId(QN::Guid::Generate().ToUniString());
  mail.SetSender_("someone-else");
  mail.SetBodyText(scene.text);
  mail.SetSendingTime(static_cast<int32_t>(TIGetTime()));  // as the sender's client stamps it
  mail.SetRecipientsLoginName({scene.user});
  Orvane::Protocol::Message message;
  // Fills `message` from `mail`, whatever the direction its name suggests, so each field of `mail`
  // must be set before this line.
  mail.OrvaneMessageConvertFrom(message);
  // Read before the sending, as the first refresh may have counted already. If it stands at 1, the
  // wait below ends when it reaches 2.
  const int before = inboxReporter.news;
  SendAsTheSender(scene, manager.GetProjectId(), message);
  if (!PumpUntil([&] { return inboxReporter.news > before; })) {
    std::fprintf(out, "    no message arrived\n");
    FailScene("the message of " + scene.sender.ToUtf8() + " did not arrive within 10 s", std::nullopt, user);
  }
  // Reached only once the inbox observer has been told of something new, so the notification
  // attached to the same client has a message to show.
  ShowNewMessage(notification, client, members, signalClient, user, out);
}

}  // namespace SampleHost
