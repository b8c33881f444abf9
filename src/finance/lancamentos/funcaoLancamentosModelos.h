#pragma once
#include "core/data/filtroSQL.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// Entry templates: entries a shop books again and again (energy, fuel, recurring payments)
// kept ready in "lancamentos" with the operation code plus 10 (8 payable ... 12 receivable).
// Using one opens the entry form filled in with its values; the template never changes.
// A template without a company serves every company.

// The list of the templates: with a company, that company's and those without one; with an
// operation (the entry's code, not the template's), only that kind; with observacoes, those
// whose description contains it. Every column plus pessoanome, newest first.
ConsultaSQL consultaModelosLancamentos(const QString& empresaId, std::optional<int> operacao,
                                       const QString& observacoes);

// The template record's checks in the window's order: the message and the column to focus;
// no message when the template may be saved.
struct FalhaModelo
{
    QString mensagem;
    QString coluna;
    explicit operator bool() const { return !mensagem.isEmpty(); }
};
FalhaModelo validarModeloLancamento(const QVariantMap& campos);

// What the entry form of a new entry takes from a template: the entry's operation (the code
// minus 10) and the template's texts, amounts and links.
QVariantMap predefinicoesDoModelo(const QVariantMap& modelo);
