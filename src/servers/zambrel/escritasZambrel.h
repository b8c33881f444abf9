#pragma once
#include "servers/comum/servidorHttp.h"

#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class DireitosCadastros;

// The web app's other writes: registers, items with prices and ingredients, complements, tab
// cards, production places, people, and the web app's settings file.
//
// A row comes as a fields object in the cloud document form and is written by the sync's
// conflict rule (FirebaseToDb) with sincronizado 0, so the next push sends it. Only the
// columns each route lists are taken; the company of a row is the selected one, and a row of
// another company is never overwritten. A route's rows are written in one transaction: all of
// them or none. When the stored row is newer than the posted one (edited elsewhere since the
// phone read it) the stored row is kept and the answer says so, never "sucesso".
//
// Rights, as the desktop asks them for the same rows: tab cards "Cadastrar Comandas" (their
// removal, a status below zero, "Excluir Comandas"), categories "Cadastrar Categorias de
// Produtos" (their removal "Excluir Categorias de Produtos"), registers of cash "Cadastrar
// Caixas" (a register's status is never written here: it moves through its opening and
// closing), the other registers "Cadastrar Itens"; a stored item, price or ingredient rewritten,
// or a new price or ingredient hung on a stored one, "Editar Itens", a stored person "Editar Pessoas" unless she is the author
// (gravarDocumentoZambrel checks them on the row as it stands); the settings file the account's
// administrator. A new person registers without login and gives only name, contact and
// address, with a password that is stored hashed; an existing person is changed by staff or by
// that person; a staff token that names the id of a person not stored asks "Cadastrar Pessoas".
// Every post of a person that carries a CPF/CNPJ, phone or e-mail keeps it one active person's.
// A person changes her own password only with the current one beside it (body member
// "senhaatual"); the answer then carries a new "token", the old ones having ended.

enum class ResultadoDocumento { Gravado, MantidoMaisNovo, Recusado, Falhou };

// One posted row, the columns taken from colunas (id and dataupdate always). On db's
// transaction. erro: a message for the user (Recusado) or the database's text (Falhou). A stored
// row of items or people is rewritten only with the author's right (direitos; none: refused),
// and so is a new price or ingredient whose item or price is stored: it changes that item.
// criados: the rows ("table/id") the same post created so far, each call adding the row it
// inserts; a child of one of them is part of the new row, not an edit (none: every stored
// parent counts).
ResultadoDocumento gravarDocumentoZambrel(QSqlDatabase& db, const QString& tabela, const QJsonObject& postado,
                                          const QStringList& colunas, QString* erro = nullptr,
                                          DireitosCadastros* direitos = nullptr, QSet<QString>* criados = nullptr);

// The rights of the token's person for gravarDocumentoZambrel.
struct DadosToken;
DireitosCadastros direitosDoToken(const DadosToken& quem);

// Adds /set_caixa, /set_categoria, /set_complemento, /set_comandas, /set_locais, /set_item,
// /set_pessoa, /set_configuracoes, /configuracoes.json and /configuracoes.
void adicionarEscritasZambrel(RoteadorHttp& r);

// config-comandas.json beside the program: replaced whole (a half-written file never stays).
inline const QString kArquivoConfigComandas = QStringLiteral("config-comandas.json");
