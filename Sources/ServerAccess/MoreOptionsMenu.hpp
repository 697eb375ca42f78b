#pragma once

#include <QN/UniString.hpp>

namespace VX {
class UserControlChangeEvent;
}

namespace WB {
class PopupMenu;
}

namespace Orvane::Server::ManagementTool::GUI {

// The "More Options" menu of the login dialogs: kRetrievePasswordItem retrieves the user's password by email
// (offered, not yet acted on), kCreateAccountItem, only with `allowCreate`, creates a user account on the
// server of `host`. Choosing an item reports its number as the menu's value.
//
// Thread rules: user-interface thread only.
void FillMoreOptionsMenu(WB::PopupMenu& menu, const QN::UniString& host, const QN::UniString& user, bool allowCreate);

// The items of the "More Options" menu, numbered as the menu's value reports them.
enum MoreOptionsItem : short { kRetrievePasswordItem = 1, kCreateAccountItem = 2 };

// Acts on a choice in `menu` (an event of another item does nothing): kCreateAccountItem creates an account on
// the server of `host` and `port` (CreateUserAccountOnServer). True when one was created; `userName` and
// `password` then hold its login, else they are unchanged.
bool ActOnMoreOptionsChoice(const VX::UserControlChangeEvent& event, const WB::PopupMenu& menu,
                            const QN::UniString& host, short port, QN::UniString& userName, QN::UniString& password);

}  // namespace Orvane::Server::ManagementTool::GUI
