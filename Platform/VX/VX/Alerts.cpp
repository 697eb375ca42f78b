/*
 * Builds an AlertRecord, either from an alert resource with its "%s" places filled or from the
 * caller's own texts, and passes it to Show. Show runs the posted tasks and then takes the answer
 * from the testing hook. The functions outside the namespace only forward to those inside it.
 */
#include <VX/Alerts.hpp>

#include <QN/String.hpp>
#include <VX/EventLoop.hpp>
#include <VX/Icon.hpp>
#include <VX/ResourceAccess.hpp>
#include <VX/Testing/Hooks.hpp>
#include <VX/UIThread.hpp>

namespace VX {

namespace {

// Replaces each "%s" of `text` by the next parameter (an absent one by nothing) and "%%" by "%".
QN::UniString Fill(const QN::UniString& text, const std::vector<QN::UniString>& parameters, size_t& next) {
  const std::u16string& source = text.GetContent();
  std::u16string out;
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] == u'%' && i + 1 < source.size() && source[i + 1] == u's') {
      if (next < parameters.size()) out += parameters[next].GetContent();
      // Counts the place even when no parameter is left, so later places stay empty too.
      ++next;
      ++i;
    } else if (source[i] == u'%' && i + 1 < source.size() && source[i + 1] == u'%') {
      out += u'%';
      ++i;
    } else {
      // A "%" before any other character, or at the very end, is copied as it stands.
      out += source[i];
    }
  }
  return QN::UniString(std::move(out));
}

// The tasks run before the record reaches the hook, so an alert shown by one of them is handed
// over first.
short Show(AlertRecord record) {
  RequireUIThread("showing an alert");
  // An alert runs a modal loop of its own: what was posted to the user-interface thread runs under it.
  EventLoop::Pump();
  return Testing::Hooks::AlertShown(std::move(record));
}

}  // namespace

short Alert(ResourceId alertId, const char* parameter1, const char* parameter2, const char* parameter3,
            const char* parameter4) {
  AlertRecord record;
  record.source = AlertSource::Resource;
  record.id = alertId;
  // Resolved once, so the lookup below and the record name the same module.
  record.module = ResourceAccess::ResolveModule(ActiveResModule);
  for (const char* parameter : {parameter1, parameter2, parameter3, parameter4}) {
    // A null parameter becomes an empty text, which keeps the later ones at their positions; the
    // list has four entries in every case.
    record.parameters.push_back(parameter != nullptr ? QN::String(parameter).ToUniString() : QN::UniString());
  }
  std::shared_ptr<const AlertResource> alert = ResourceAccess::FindAlert(alertId, record.module);
  if (!alert) {
    // A missing resource is still shown and so reaches the hook, with empty texts and the
    // parameters given.
    record.found = false;
    return Show(std::move(record));
  }
  // One counter runs through all the texts, so the order of the calls decides who gets which
  // parameter: with title "%s" and message "%s of %s", the title takes the first and the message
  // the second and third.
  size_t next = 0;
  record.kind = alert->kind;
  record.title = Fill(alert->title, record.parameters, next);
  record.message = Fill(alert->message, record.parameters, next);
  record.detail = Fill(alert->detail, record.parameters, next);
  for (size_t i = 0; i < record.buttons.size(); ++i)
    record.buttons[i] = Fill(alert->buttons[i], record.parameters, next);
  return Show(std::move(record));
}

short Alert(AlertKind kind, const QN::UniString& title, const QN::UniString& message, const QN::UniString& detail,
            const QN::UniString& button1, const QN::UniString& button2, const QN::UniString& button3) {
  // Run-time texts are not passed through Fill, so a "%s" in them stays as written.
  AlertRecord record;
  record.source = AlertSource::RunTime;
  record.kind = kind;
  record.title = title;
  record.message = message;
  record.detail = detail;
  record.buttons = {button1, button2, button3};
  return Show(std::move(record));
}

short WarningAlert(const QN::UniString& message, const QN::UniString& detail, const QN::UniString& button1,
                   const QN::UniString& button2, const QN::UniString& button3) {
  return Alert(AlertKind::Warning, QN::UniString(), message, detail, button1, button2, button3);
}

}  // namespace VX

// Gives no parameters, so any "%s" in the resource comes out empty.
short VXResAlert(short alertId) { return VX::Alert(alertId); }

short VXResAlertParam(short alertId, const char* parameter1, const char* parameter2, const char* parameter3,
                      const char* parameter4) {
  return VX::Alert(alertId, parameter1, parameter2, parameter3, parameter4);
}

short VXAlert(short kind, const QN::UniString& title, const QN::UniString& message, const QN::UniString& detail,
              const QN::UniString& button1, const QN::UniString& button2, const QN::UniString& button3) {
  return VX::Alert(static_cast<VX::AlertKind>(kind), title, message, detail, button1, button2, button3);
}
