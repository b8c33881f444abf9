#pragma once
#include <QDate>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The national guest registration form of one guest: the boxes filled from the company, the
// stay and the person, by the box's name, which is also the variable the printed form reads.
// Nothing here is written back.

using CamposFNRH = QMap<QString, QString>;

// Company boxes: nomeempresa, telefoneempresa, enderecoempresa, cidadeuf.
bool lerEmpresaFNRH(const QSqlDatabase& db, const QString& empresaId, CamposFNRH* campos, QString* erro = nullptr);
// Stay boxes: unnlocal, nacompanhantes (the guests besides the first, never below 0; removed
// guests do not count), datadeentrada, horadeentrada, datasaida, horasaida (empty for a moment
// not set).
bool lerOcupacaoFNRH(const QSqlDatabase& db, const QString& ocupacaoId, CamposFNRH* campos, QString* erro = nullptr);
// Guest boxes; false with erro empty when there is no such person.
bool lerPessoaFNRH(const QSqlDatabase& db, const QString& pessoaId, const QDate& hoje, CamposFNRH* campos,
                   QString* erro = nullptr);

// Whole years of 365.25 days from the birth to today, with " anos"; empty without a birth date.
QString idadeFNRH(const QDate& nascimento, const QDate& hoje);

// The tick boxes of the form, by name, in their groups' order.
const QStringList& marcasFNRH();

// The variables the printed form receives: every box as typed, "X" for each ticked box (an
// unticked one sets nothing) and sistema_site trimmed. Values are data: the report engine
// never reads them as template text.
QMap<QString, QString> variaveisFNRH(const CamposFNRH& caixas, const QStringList& marcadas, const QString& site);

inline const QString kModeloFNRH = QStringLiteral("OcupacoesFNRH.html");
