#pragma once
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// One statement, once: prepared on q (forward only: its rows are read once, in order), its
// values bound in order, run. False with the database's reason in erro, which is left alone
// on success; q keeps its error too.
bool executarSQL(QSqlQuery& q, const QString& sql, const QVariantList& valores = {}, QString* erro = nullptr);
// The same for a statement already prepared on q: its values bound in order, run.
bool executarSQL(QSqlQuery& q, const QVariantList& valores, QString* erro = nullptr);
