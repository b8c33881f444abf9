#pragma once
#include <QString>
#include <QStringList>

// Settings of a company, kept in the table "configuracoes" so they travel with the company's
// data to every PC: one text value per key and company, in the row whose id is the lower-case
// MD5 of the key followed by the company id.
//
// The company argument "*" stands for the selected company (SessaoGlobal.empresaId); any other
// text is used as given, and an empty text means no company.

// The id of a setting's row.
QString idConfiguracao(const QString& chave, const QString& empresa);

// The setting's value (NULL reads as empty), or padrao when there is none. Without a company
// the key is looked up in every company, the row without a company first. When the table
// cannot be read the user is told and padrao is answered.
QString lerConfiguracao(const QString& chave, const QString& empresa, const QString& padrao);

// Inserts or updates the setting's row, stamped for upload. False, after telling the user,
// when nothing could be written.
bool gravarConfiguracao(const QString& chave, const QString& valor, const QString& empresa);

// Names of the active categories of a kind ("produtos", "formasdepagamentos", ...), of every
// company, by name. False with the reason in erro when the table could not be read.
bool listarCategorias(const QString& tipo, QStringList& nomes, QString* erro = nullptr);

// The distinct categories of the selected company's active financial entries, in order; an
// entry without a category gives an empty line. False with the reason in erro on failure.
bool listarCategoriasLancamentos(QStringList& categorias, QString* erro = nullptr);
