#pragma once
// Small rules of the main window that need no widgets: status buttons, the record info bar,
// the representative filter list and the texts of entry points without a module yet.
#include <QColor>
#include <QString>
#include <QVariant>

#include <vector>

namespace kv::mainform {

// Status types of the connection module: 0 EDI, 1 invoicing, 2 openTRANS.
enum class TStatusType { Edi = 0, Fakturierung = 1, OpenTrans = 2 };

struct TStatusLook {
    QString button;   // "EDI", "Fakt.", "OT"
    QColor colour;    // invalid: the button face colour
    QString hint;
};

TStatusLook StatusLook(TStatusType type, const QString& text);
// The broadcast an administrator's click sends: "92"/"93"/"94", eight blanks, the address.
QString StatusRequest(TStatusType type, const QString& address);

// "  Geändert am: <am>  von: <vom>  " (or "Angelegt"); empty without the column wurde_modifiziert.
QString RecordInfoText(bool hasModifiedColumn, const QVariant& wurdeModifiziert, const QVariant& am,
                       const QVariant& vom);

struct TVFilterEntry {
    QString caption;
    QString value;
};
// The comma list of alternative representative filters.
std::vector<TVFilterEntry> VFilterEntries(const QString& all);


// "Font von %d auf %d vergrößern?" step: 9 below 8, else one larger.
int NextFontSize(int current);

// The record count result.
QString RecordCountText(const QString& prefix, int count);

// What "Remote-Support" tells the supporter about this workstation and its login.
struct TRemoteSupportInfo {
    QString computer;
    QString windowsUser;
    QString address;
    QString user;     // the database user; empty while not connected
    bool sso = false;
    QString release;
    QString database; // empty while not connected
};
QString RemoteSupportText(const TRemoteSupportInfo& info);

} // namespace kv::mainform
