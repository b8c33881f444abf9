#pragma once
#include "core/records/registroBuffer.h"

#include <QString>

// Delivery of a sale document: its address is the "enderecos" row that carries the document's
// own id (origemtabela "comercios", origemid = the document), filled from the customer's
// address and edited in the delivery tab. A person's addresses are the rows whose origemid is
// the person; the first one by id is used.

inline constexpr int kEntregaSemEntrega = 0;
inline constexpr int kEntregaIniciada = 1;
inline constexpr int kEntregaEmTransito = 2;
inline constexpr int kEntregaConcluida = 3;

struct PessoaEncontrada
{
    QString id;
    QString nome;
    bool encontrada() const { return !id.isEmpty(); }
};

// The first active person whose fone1, fone2 or fone3 is exactly the typed text (a blank text
// finds nobody).
PessoaEncontrada pessoaPorTelefone(const QString& telefone);

// Copies the person's first address (only active ones when somenteAtivo) into the delivery
// row: name, street, number, complement, district, postal code, country, state, town, and the
// map link when comLink. A row being browsed goes to edit; nothing is posted. False when the
// person has no such address (the row is unchanged).
bool copiarEnderecoPessoa(RegistroBuffer& endereco, const QString& pessoaId, bool somenteAtivo, bool comLink);

// Opens the document's delivery row for editing; when there is none, starts it with the
// document's id and fills it from the person's first address of any status. False only on a
// database error (erro set).
bool abrirEnderecoEntrega(RegistroBuffer& endereco, const QString& comercioId, const QString& pessoaId,
                          QString* erro = nullptr);

// A delivery row is worth storing only with a street: a blank one is never posted.
bool enderecoEntregaGravavel(const RegistroBuffer& endereco);
