#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QN/UniString.hpp>
#include <VX/Resources.hpp>

// Alerts: small modal messages with up to three buttons whose answer is the number of the button pressed
// (1 for the first). Resource alerts come from an alert resource (QALR) of the active resource module, with
// "%s" in their texts filled in order from up to four parameters; run-time alerts are made from texts.
//
// Every alert is recorded (VX::Testing::GetAlerts) with its texts as shown. There is no screen: the answer
// comes from the test driver (VX::Testing::ExpectAlert). While an alert is up, the tasks posted to the
// user-interface thread run once, as under any modal loop.
//
// Thread rules: user-interface thread only (debug builds abort on other threads).

namespace VX {

enum class AlertSource { Resource, RunTime };

struct AlertRecord {
  AlertSource source = AlertSource::RunTime;
  ResourceId id = 0;   // resource alerts
  int64_t module = 0;  // resource alerts: the module read
  AlertKind kind = AlertKind::Warning;
  QN::UniString title;
  QN::UniString message;
  QN::UniString detail;
  std::array<QN::UniString, 3> buttons;   // empty: no such button
  std::vector<QN::UniString> parameters;  // resource alerts: the parameters given
  bool found = true;                      // resource alerts: false when the module has no such alert
  short answer = 0;
};

// A resource alert of the active module; `parameters` are 8-bit texts in the system code page, null for
// the ones not given. Returns the button pressed, 0 when the alert does not exist.
short Alert(ResourceId alertId, const char* parameter1 = nullptr, const char* parameter2 = nullptr,
            const char* parameter3 = nullptr, const char* parameter4 = nullptr);

// A run-time alert; empty button texts are buttons not shown. Returns the button pressed.
short Alert(AlertKind kind, const QN::UniString& title, const QN::UniString& message, const QN::UniString& detail,
            const QN::UniString& button1, const QN::UniString& button2 = {}, const QN::UniString& button3 = {});

// A run-time warning alert without a title.
short WarningAlert(const QN::UniString& message, const QN::UniString& detail, const QN::UniString& button1,
                   const QN::UniString& button2 = {}, const QN::UniString& button3 = {});

}  // namespace VX

short VXResAlert(short alertId);
short VXResAlertParam(short alertId, const char* parameter1, const char* parameter2, const char* parameter3,
                      const char* parameter4);
// `kind` is an AlertKind value (-1 error, -2 warning, -3 note, -4 information).
short VXAlert(short kind, const QN::UniString& title, const QN::UniString& message, const QN::UniString& detail,
              const QN::UniString& button1, const QN::UniString& button2, const QN::UniString& button3);
