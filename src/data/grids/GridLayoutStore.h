#pragma once
// Per-user grid layouts in "Kordavent.ini": a section per query, named by the query's from
// clause (its lines as comma text), with the keys FieldsAlignment, FieldsDisplayWidth,
// FieldsIndex, FieldsVisible (comma texts) and OrderingItemNo. Loaded before a query
// opens and saved before it closes, never for a query with FieldsVisualFix.
#include <QString>

namespace kv {

class IniFile;
class TOBK_Connection;
class TOBK_Query;

QString LayoutSectionName(const TOBK_Query& query);

// Applies a stored layout (keys missing in the section keep the current lists);
// OrderingItemNo only when the query has that many ordering items. Loading reads the file
// once; saving reads it once and writes it once, or not at all when nothing changed.
void LoadUserLayout(TOBK_Query& query, const IniFile& ini, int orderingItemCount = 0);
void SaveUserLayout(const TOBK_Query& query, IniFile& ini);

// Sets the connection's BeforeOBKQueryOpen / BeforeOBKQueryClose. Without an INI the
// per-user settings file (UserIni()) is used. A query tells how many ordering items it
// has in its dynamic property "orderingItemCount".
void InstallLayoutHooks(TOBK_Connection& connection, IniFile* ini = nullptr);

} // namespace kv
