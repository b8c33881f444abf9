#pragma once
#include "core/data/filtroSQL.h"
#include "core/records/registroDetalhe.h"

#include <QString>
#include <QVariantMap>

// The companies of the account (establishments, branches) and their main address.

// The rows of the company search: active ones, or every one above -2 with mostrarExcluidas;
// the text is matched in description, legal name, trade name and CNPJ; ordered by name.
ConsultaSQL consultaEmpresas(const QString& texto, bool mostrarExcluidas);

// Number of active companies (-1 when the table cannot be read).
int contarEmpresasAtivas();

// The search's pick: refused (with the message) for a company that is not active; in change
// mode the company becomes the program's selection (session and config-local.ini).
bool selecionarEmpresaDaPesquisa(const QString& id, const QString& nome, int status, bool modoTroca,
                                 QString* mensagem = nullptr);

// Status to save for the record window's choice: turning the only active company inactive is
// refused (answers 1 and sets the message); otherwise 1 for active, 0 for inactive.
int statusEmpresaAoSalvar(const QString& id, int statusGravado, bool ativaEscolhida, QString* mensagem = nullptr);

// The company's main address as a child of its row: the active "enderecos" row whose origemid
// is the company and origemtabela "empresas", or a new one ("PRINCIPAL", "BRASIL", active).
RegistroFilho enderecoEmpresa();

// After the selected company is saved under a new name: session, config-local.ini, and the
// windows are told (notificacaoSessao().empresaTrocada).
void atualizarNomeEmpresaSelecionada(const QString& id, const QString& nome);
