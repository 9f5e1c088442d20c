#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class TDataMine;

// The adapter key of an adapter list line ("description @key"): the text after its first "@".
QString AdapterKeyOf(const QString& entry);
// The line of the adapter of the default route when the list has it; else the line of the first
// adapter with a link speed, a hardware address and traffic both ways; -1 when there is none (or
// no data mine).
int AutoDetectAdapter(const TDataMine* dataMine, const QStringList& entries);
// Selects that line in an adapter list; the selection stays when there is none.
void SelectAutoDetectedAdapter(const TDataMine* dataMine, QComboBox& adapters);
// Fills an adapter list from the data mine with the watched adapter selected; empty without one.
void FillAdapterList(const TDataMine* dataMine, QComboBox& adapters);
