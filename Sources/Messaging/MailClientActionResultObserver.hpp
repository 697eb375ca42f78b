#pragma once

#include <cstdint>

#include <QN/Array.hpp>
#include <QN/TS/EventObserver.hpp>
#include <QN/UniString.hpp>

#include "Messaging/ClientMail.hpp"

namespace OVC {

// Told when a send or a delete that it was handed to has finished; raised on the message client's worker
// thread. The error is 0 on success and -7003 when a delete failed.
//
// Thread rules: any thread. The notifications arrive on the message client's worker.
class MailClientActionResultObserver : public QN::TS::EventObserver {
 public:
  enum VM : int32_t { vm = 0 };
  using IdList = QN::PagedArray<QN::UniString, 8>;

  ~MailClientActionResultObserver() override;

  // `failedRecipients`: the recipients the server could not reach.
  void SendMailCompleted(const ClientMail& mail, const IdList& failedRecipients, int error) {
    _SendMailCompleted(vm, mail, failedRecipients, error);
  }
  void DeleteMailCompleted(const IdList& mailIds, int error) { _DeleteMailCompleted(vm, mailIds, error); }

 protected:
  MailClientActionResultObserver();
  virtual void _SendMailCompleted(VM, const ClientMail& mail, const IdList& failedRecipients, int error) = 0;
  virtual void _DeleteMailCompleted(VM, const IdList& mailIds, int error) = 0;
};

}  // namespace OVC
