#pragma once
// Document texts in the customer's language: one process-wide table, loaded per customer and
// document code, answered by Translate.
#include <QString>

namespace kv::fb { class Transaction; }

namespace kv {

// Rebuilds the table: every active text as "<language>_<identifier>", "Sprache" (two digits,
// from the customer's last applicable language assignment, else "01"), "KDNR", "FORM" and
// "SprachKdnrForm".
void LoadTranslations(kv::fb::Transaction& tr, int kdnr, const QString& formular);

// The text in the current language. An untranslated text comes back unchanged and its
// identifier is registered in t_sprachid (once) for the translators; "WERT_x" gives "x".
QString Translate(kv::fb::Transaction& tr, const QString& text);

// A value of the table by name (ignoring case); empty when absent.
QString TranslationValue(const QString& name);

// Forgets the table; the next Translate loads the neutral one.
void ResetTranslations();

} // namespace kv
