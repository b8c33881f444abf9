#pragma once
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariantList>

// The table answers of the servers: the rows of one SELECT on this thread's main connection,
// each as the row document that the cloud sync writes (SyncDbToFirebase), in a JSON array;
// "[]" without rows. The rows come in the order the database gives them.
//
// The SELECT's values are always bound (valores, in order of the "?"). Columns named in
// ocultas are left out of every document: they are what the asking profile may not see.
// Throws std::runtime_error with the database's text when the query fails (the router turns
// it into an internal error that shows only a log id).
QByteArray funcaoTabelaJSON(const QString& colecao, const QString& sql, const QVariantList& valores = {},
                            const QSet<QString>& ocultas = {});
