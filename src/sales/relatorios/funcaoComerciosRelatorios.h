#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The finalised documents of one type of the selected company, totalled by hour, day, month,
// year, person or employee, and the hour-by-hour sales of each item for a chart.

enum class AgrupamentoComercios { Hora, Dia, Mes, Ano, Pessoa, Funcionario };

// The period a grouping presets: from the day it answers to today.
QDate inicioAgrupamento(AgrupamentoComercios a, const QDate& hoje);
// The title of the grouping column ("Hora", "Dia", "Mês", "Ano", "Cliente" / "Fornecedor" /
// "Pessoa", "Funcionário") for the document type.
QString tituloAgrupamento(AgrupamentoComercios a, int tipo);
// The report's title of a type ("Vendas", "Compras", "Saídas de Itens", "Produções de Itens").
QString tituloRelatorioComercios(int tipo);

// agrupamento and valortotal per group: only finalised documents with a closing time, opened
// in the period; the person grouping leaves out documents without a person.
ConsultaSQL consultaComerciosRelatorio(int tipo, AgrupamentoComercios a, const QDate& inicio, const QDate& fim,
                                       const QString& empresaId, const QString& imovelId);

// The item names ("<item> - <price>") sold in the period, and their sums (descricao, hora
// "00".."23", total) per hour, from the active lines of finalised documents of the type.
ConsultaSQL consultaItensPorHorario(int tipo, const QDate& inicio, const QDate& fim, const QString& empresaId);
ConsultaSQL consultaSomasPorHorario(int tipo, const QDate& inicio, const QDate& fim, const QString& empresaId);

// The chart's data: one label per hour from horaInicial to horaFinal ("09h"), one dataset per
// item in order, its value at each hour (0 where it sold nothing). A start after the end gives
// no labels and empty datasets.
struct SomaHoraria
{
    QString descricao;
    QString hora;
    double total = 0;
};
QJsonObject dadosItensPorHorario(const QStringList& itens, const QList<SomaHoraria>& somas, int horaInicial,
                                 int horaFinal);
