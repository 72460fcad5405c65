#pragma once
// Module pictures for the launcher: one picture per policy that is a menu item or granted by
// default, drawn from the area's colour and the module's initials. The policy's ImageIndex
// becomes its position in the returned list.
#include <QList>
#include <QPixmap>

namespace kv::rights { class TOBK_RightManager; }

namespace kv {

QList<QPixmap> BuildPolicyImages(rights::TOBK_RightManager& rights, int size);

// A picture of its own for the database entries of the login.
QPixmap DatabasePicture(int size);

} // namespace kv
