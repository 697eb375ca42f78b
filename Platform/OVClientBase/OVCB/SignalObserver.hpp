#pragma once

#include <cstdint>

#include <Orvane/Protocol/SignalId.hpp>
#include <QN/TS/EventObserver.hpp>
#include <QN/UniString.hpp>

namespace OVCB {

// Told of the signals of an opened project's signal client (SignalClient): the server's (1 members changed,
// 4 new mail), and on the later client also the internal ones (FDSignalClient). A signal reaches
// PrimarySignalReceived, whose default asks _CheckSignalType and, when the observer takes that kind, passes it
// to _SignalReceived.
//
// Thread rules: any thread. Signals arrive on the thread that delivers them (see SignalClient); an observer
// follows the destruction rule of QN::TS::EventObserver.
class SignalObserver : public QN::TS::EventObserver {
 public:
  enum VM : int32_t { VMMarker = 0 };
  using SignalId = Orvane::Protocol::SignalId::Value;

  void PrimarySignalReceived(SignalId signal, const QN::UniString& text) {
    _PrimarySignalReceived(VMMarker, signal, text);
  }

 protected:
  virtual void _PrimarySignalReceived(VM, SignalId signal, const QN::UniString& text) {
    if (_CheckSignalType(VMMarker, signal)) _SignalReceived(VMMarker, signal, text);
  }
  // `text` is empty but for signal 7, which names the other computer.
  virtual void _SignalReceived(VM, SignalId signal, const QN::UniString& text) = 0;
  // Whether the observer takes signals of that kind. All by default.
  virtual bool _CheckSignalType(VM, SignalId) { return true; }
};

}  // namespace OVCB
