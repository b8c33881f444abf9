#pragma once
// The TEF client and the network receipt printer on their stand-ins, for the window tests of
// a TEF payment: config_tef.ini of the test's program folder sends the receipts to the printer
// stand-in and the requests to the client stand-in's folders.
#include "finance/pagamentos/tef/funcaoTEF.h"
#include "finance/pagamentos/tef/windows/uTefConfig.h"
#include "finance/pagamentos/tef/windows/uTefValor.h"
#include "support/janelasTeste.h"
#include "support/peers/peerImpressora.h"
#include "support/peers/peerTEF.h"

#include <QLineEdit>

struct TefDeTeste
{
    bool iniciar(QString* erro)
    {
        m_iniciado = true;
        if (!impressora.iniciar(erro)) return false;
        ConfiguracaoTEF c = lerConfiguracaoTEF();
        c.impressora.porta = QStringLiteral("TCP:127.0.0.1:%1").arg(impressora.porta());
        c.impressora.linhasEntreCupons = 0;
        // Saved as the account's owner would; the test's user keeps only the rights it grants.
        const QString dono = SessaoGlobal.firebaseLocalUID;
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId;
        const bool gravou = gravarConfiguracaoTEF(c);
        SessaoGlobal.firebaseLocalUID = dono;
        if (!gravou) {
            *erro = QStringLiteral("config_tef.ini não foi gravado");
            return false;
        }
        return peer.iniciar(c.pastaRequisicao, c.pastaResposta, erro);
    }
    // Nothing to stop when it was never started.
    void parar()
    {
        if (!m_iniciado) return;
        m_iniciado = false;
        delete formTefConfig(); // kept for the run: the next test has another program folder
        peer.parar();
        impressora.parar();
    }
    // Types valor into the next amount dialog and confirms it.
    static void digitarValor(const QString& valor)
    {
        quandoAbrirModal<TformTefValor>([valor](TformTefValor* d) {
            d->edValor->setText(valor);
            d->confirmar();
        });
    }

    PeerTEF peer;
    PeerImpressora impressora;

private:
    bool m_iniciado = false;
};
