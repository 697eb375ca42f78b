/*
 * Creates an account on a server on behalf of a login dialog and tells the server's authenticator
 * about it. An administrator login comes first; with it the management port is looked up and a
 * repository manager connected, which then serves the colour choice, the settings dialog and the
 * insert. The new record's id, generated here, is what later proves that the insert made a new
 * account. Only after that proof is the authenticator told, over a separate connection under the
 * new login, and the caller's outputs are written last.
 */
#include "ServerAccess/CreateUserAccount.hpp"

#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <OVCB/ServerConnectionInfo.hpp>
#include <OVCB/ServicePortCache.hpp>
#include <Orvane/Server/Management/V1/ManagedAuthenticator.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnection.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionFactory.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionProperties.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectNames.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Guid.hpp>
#include <QN/Ref.hpp>

#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"
#include "ServerAccess/AdministratorLogin.hpp"
#include "UserInterface/DefaultColor.hpp"
#include "UserInterface/UserSettingsDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

namespace V1 = Orvane::Server::Management::V1;
using User = Orvane::Server::Management::V2::User;

// Whether the server now holds `user` under its login: InsertUser also answers true when the login existed
// already, and then the account is someone else's.
bool IsInsertedAsNew(Core::UserRepositoryManager& manager, User& user) {
  // A true answer alone is not enough, so the record is read back by login name and its id
  // compared. If "anna" is already stored with id B and is inserted with id A, InsertUser may
  // answer true, but the lookup finds B and the result is false.
  if (!manager.InsertUser(user)) return false;
  User found;
  return manager.FindUserByLoginName(user.GetLoginName(), found) && found.GetId() == user.GetId();
}

}  // namespace

void CreateUserAccountOnServer(const QN::UniString& host, uint16_t port, QN::UniString* user, QN::UniString* password) {
  QN::UniString adminUser;
  QN::UniString adminPassword;
  if (!AuthenticateAdministratorWithDialog(host, port, AdminPasswordDialog::RegisterNewUser, &adminUser,
                                           &adminPassword)) {
    return;
  }
  // The validation works on a copy of the port, since the notification further down passes on the
  // port the caller gave.
  uint16_t validatedPort = port;
  const QN::UniString validatedHost =
      OVCB::OrvaneClient::GetValidatedHost(host, validatedPort, /*flag1=*/false, /*flag2=*/false);
  auto manager = QN::MakeCounted<Core::UserRepositoryManager>();
  // The repository manager talks to the management service, whose port can differ from the one
  // passed in, so it is looked up with the administrator's login.
  const uint16_t managementPort = OVCB::ServicePortCache::GetInstance().GetServicePortRefreshCacheIfUnsucceded(
      validatedHost, validatedPort, adminUser, adminPassword, OVCB::ServicePortCache::ManagementService);
  // The cast keeps the 16 bits of the port: 40000 is passed as -25536, and casting back to
  // uint16_t gives 40000 again.
  manager->SetConnection(validatedHost, static_cast<short>(managementPort), adminUser, adminPassword,
                         /*connectionFlag=*/false);
  User account;
  // The id must be set before the insert, because IsInsertedAsNew compares the stored record with
  // it.
  account.SetId(QN::Guid::Generate().ToUniString());
  account.SetEnabled(/*enabled=*/true);
  // The colour is chosen through the manager, so this has to follow SetConnection.
  account.SetColor(OVC::Utilities::RGBFromColor(OVC::Utilities::GetDefaultColor(manager)));
  // The dialog gets the address of account; the login name and password used below are read from
  // that same object after OK.
  UserSettingsDialog dialog(UserSettingsDialog::NewUserSettings, UserSettingsDialog::OtherAccount,
                            UserSettingsDialog::AdministratorEditor, &account, manager.Get());
  if (!dialog.Invoke()) return;
  try {
    if (!IsInsertedAsNew(*manager, account)) return;
    // This call swallows its own QN exceptions, so a failed notice does not keep the new login
    // from reaching the outputs.
    NotifyAuthenticatorOfNewUser(host, port, account.GetLoginName(), account.GetPassword());
    if (user != nullptr) *user = account.GetLoginName();
    if (password != nullptr) *password = account.GetPassword();
  } catch (const QN::QNException&) {
    // The account may exist; nothing more is told.
  }
}

// The account must already be on the server, because both the port lookup and the connection below
// use its own login and password.
void NotifyAuthenticatorOfNewUser(const QN::UniString& host, uint16_t port, const QN::UniString& login,
                                  const QN::UniString& password) {
  try {
    OVCB::ServerConnectionInfo info(host, port, QN::UniString(), QN::UniString(), 0, OVCB::ServerConnectionInfo::Found);
    OVCB::ConnectionValidator::GetInstance().GetWorkingConnectionForServer(info, /*refresh=*/false,
                                                                           /*moduleMask=*/0, /*quick=*/false);
    // Host and port are read back from info, after the validator has worked on it, and not from
    // the parameters.
    const uint16_t servicePort = OVCB::ServicePortCache::GetInstance().GetServicePort(
        info.GetHost(), info.GetPort(), login, password, OVCB::ServicePortCache::ManagementService,
        /*askServer=*/true);
    V1::ManagedObjectConnectionProperties properties;
    properties.SetProperty(V1::ManagedObjectConnectionProperties::ConnectionUrl,
                           Core::MakeManagementUrl(host, servicePort));
    properties.SetProperty(V1::ManagedObjectConnectionProperties::ConnectionPrincipal, login);
    properties.SetProperty(V1::ManagedObjectConnectionProperties::ConnectionCredentials, password);
    QN::CountedPtr<V1::ManagedObjectConnection> connection =
        V1::ManagedObjectConnectionFactory::GetFactory("WBEM")->CreateConnection(properties, /*verify=*/true);
    if (connection.IsNull()) return;
    // The guard comes after the null check and before the first use of the connection, so its
    // scope covers the early return below as well as an exception from GetObject or the notice.
    V1::ManagedObjectConnectionGuard closing(connection);
    QN::CountedPtr<V1::ManagedObject> object = connection->GetObject(V1::ManagedAuthenticatorNames::TheAuthenticator);
    if (object.IsNull()) return;
    // Another kind of object under that name is no authenticator to tell.
    if (auto* authenticator = dynamic_cast<V1::ManagedAuthenticator*>(object.Get()))
      authenticator->NotifyNewUser(login);
  } catch (const QN::QNException&) {
    // The account exists once inserted; the authenticator's notice is a courtesy.
  }
}

}  // namespace Orvane::Server::ManagementTool::GUI
