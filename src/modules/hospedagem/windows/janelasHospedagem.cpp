/*
 * Connects the lodging module to the sales and menu hooks. It stores one callback for sales and
 * registers three window factories by name; no window is built until a factory is called.
 */
#include "modules/hospedagem/windows/janelasHospedagem.h"

#include "core/data/conexao/uBanco.h"
#include "core/ganchos.h"
#include "modules/hospedagem/funcaoOcupacoes.h"
#include "sales/ganchosVendas.h"
#include "modules/hospedagem/windows/uOcupacoesAtendimento.h"
#include "modules/hospedagem/windows/uOcupacoesFNRH.h"
#include "modules/hospedagem/windows/uOcupacoesPesquisa.h"

void registrarJanelasHospedagem()
{
    // The connection is asked for inside the callback, so each call uses the one formBanco() gives
    // at that moment, not one kept from start-up.
    ganchosVendas().pagoNoCupom = [](const QString& comercioId) {
        return pagoNoCupomDaOcupacao(formBanco().Banco(), comercioId);
    };
    ganchosMenu().registrarJanela(QStringLiteral("TformOcupacoesAtendimento"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformOcupacoesAtendimento(pai);
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformOcupacoesPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformOcupacoesPesquisa(pai);
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformOcupacoesFNRH"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       auto* janela = new TformOcupacoesFNRH(pai);
                                       // The ids must be set before the window is shown, because
                                       // its first showEvent reads them. A missing parameter
                                       // becomes an empty string, and an empty pessoaid makes the
                                       // form ask for a person.
                                       janela->pessoaid = p.value(QStringLiteral("pessoaid")).toString();
                                       janela->ocupacaoid = p.value(QStringLiteral("ocupacaoid")).toString();
                                       return janela;
                                   });
}
