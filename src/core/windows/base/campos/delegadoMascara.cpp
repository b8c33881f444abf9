/*
 * Masks documents and phones while a cell is being prepared for painting, leaving the model's
 * values as they are. The cell's column leads to a field name in ModeloConsulta, and the field to
 * its mask in m_campos.
 */
#include "core/windows/base/campos/delegadoMascara.h"

#include "core/records/modeloConsulta.h"
#include "core/text/funcaoCNPJCPF.h"

#include <QAbstractProxyModel>
#include <QTableView>

DelegadoMascara::DelegadoMascara(QHash<QString, Mascara> campos, QTableView* grade)
    : QStyledItemDelegate(grade)
    , m_campos(std::move(campos))
    , m_grade(grade)
{
}

QString DelegadoMascara::texto(Mascara mascara, const QString& valor)
{
    if (mascara == Mascara::CPF || mascara == Mascara::CNPJ || mascara == Mascara::CPFouCNPJ) return formatarCNPJCPF(valor);
    if (mascara == Mascara::Telefone) {
        int digitos = 0;
        // Only digits count, so punctuation already in the text does not matter.
        for (const QChar c : valor) digitos += c.isDigit() ? 1 : 0;
        return digitos == 10 || digitos == 11 ? aplicarMascara(mascara, valor) : valor;
    }
    return valor;
}

void DelegadoMascara::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const
{
    QStyledItemDelegate::initStyleOption(opcao, indice);
    const QAbstractItemModel* m = m_grade->model();
    // One proxy is looked through. The column number is used unchanged, which relies on the proxy
    // keeping the source's column order.
    if (auto* p = qobject_cast<const QAbstractProxyModel*>(m)) m = p->sourceModel();
    auto* modelo = qobject_cast<const ModeloConsulta*>(m);
    // With another kind of model the text stays as the base class set it.
    if (!modelo || indice.column() < 0 || indice.column() >= modelo->colunas().size()) return;
    const auto mascara = m_campos.constFind(modelo->colunas()[indice.column()].campo);
    if (mascara != m_campos.cend() && !opcao->text.isEmpty()) opcao->text = texto(*mascara, opcao->text);
}
