/*
 * Decodes scale labels into one shared record and hands their quantity over once. The rules must
 * be loaded before a code is decoded; a price label also needs the price lookup to set its
 * quantity before balancaEtiquetaConsumir() has anything to give.
 */
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"

#include "core/erros.h"
#include "core/mensagens.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"


namespace {
const QString kArquivo = QStringLiteral("balancas.ini");
const QString kSecao = QStringLiteral("Etiqueta");
// Positions 8 to 12 of the label, counted from 1.
constexpr int kInicioValor = 7;
constexpr int kTamanhoValor = 5;
constexpr int kTamanhoEtiqueta = 13;
}

EtiquetaBalanca& etiquetaBalanca()
{
    static EtiquetaBalanca e;
    return e;
}

void balancaEtiquetaCarregar()
{
    EtiquetaBalanca& e = etiquetaBalanca();
    const ArquivoINI ini(kArquivo);
    e.etiquetaPrefixo = ini.lerString(kSecao, QStringLiteral("Prefixo"), QStringLiteral("2"));
    e.etiquetaDigitos = ini.lerInteger(kSecao, QStringLiteral("Digitos"), 6);
    e.etiquetaTipo = ini.lerInteger(kSecao, QStringLiteral("Tipo"), kEtiquetaPreco);
}

bool balancaEtiquetaSalvar()
{
    const EtiquetaBalanca& e = etiquetaBalanca();
    return gravarINIValores(kSecao,
                            {{QStringLiteral("Prefixo"), e.etiquetaPrefixo},
                             {QStringLiteral("Digitos"), QString::number(e.etiquetaDigitos)},
                             {QStringLiteral("Tipo"), QString::number(e.etiquetaTipo)}},
                            kArquivo);
}

void balancaEtiquetaInterpretar(const QString& codigo)
{
    EtiquetaBalanca& e = etiquetaBalanca();
    // Reset first, so a throw below leaves no label waiting.
    e.etiquetaLida = false;
    e.etiquetaTamanhoPrefixo = e.etiquetaPrefixo.size();
    if (codigo.size() == kTamanhoEtiqueta && codigo.startsWith(e.etiquetaPrefixo)) {
        const QString campo = codigo.mid(kInicioValor, kTamanhoValor);
        bool numero = campo.size() == kTamanhoValor;
        for (const QChar c : campo) numero = numero && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!numero) throw ErroConversao(QStringLiteral("'") + campo + QStringLiteral("' não é um valor válido de etiqueta"));
        // With prefix "2" and 6 digits, "2001234015990" has the field "01599": 15.99 on a price
        // label, 1.599 kg on a weight label. The product code is "001234".
        const int valor = campo.toInt();
        if (e.etiquetaTipo == kEtiquetaPreco)
            e.etiquetaPreco = valor / 100.0;
        else
            e.etiquetaQuantidade = valor / 1000.0;
        // qMax matters because mid() with a negative length would take the whole rest of the
        // label.
        e.etiquetaCodigo = codigo.mid(e.etiquetaTamanhoPrefixo, qMax(0, e.etiquetaDigitos));
        e.etiquetaLida = true;
        return;
    }
    e.etiquetaCodigo.clear();
    e.etiquetaPreco = 0;
    e.etiquetaQuantidade = 0;
}

std::optional<LinhaEtiqueta> balancaEtiquetaConsumir()
{
    EtiquetaBalanca& e = etiquetaBalanca();
    // Written as a negation so that a NaN quantity is refused too.
    if (!e.etiquetaLida || !(e.etiquetaQuantidade > 0)) return std::nullopt;
    LinhaEtiqueta l;
    l.quantidade = arredondarQuantidade(e.etiquetaQuantidade);
    if (e.etiquetaTipo == kEtiquetaPreco) l.total = arredondarDinheiro(e.etiquetaPreco);
    // etiquetaLida stays true; the zero quantity alone keeps the label from serving a second line.
    e.etiquetaQuantidade = 0;
    return l;
}

LinhaEtiqueta balancaEtiquetaConsumirOuUma()
{
    // The fallback has no total, so the line is priced as usual.
    return balancaEtiquetaConsumir().value_or(LinhaEtiqueta{1, std::nullopt});
}
