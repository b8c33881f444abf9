/*
 * Draws the QR code of a server's address into a label and ties a check box to the Windows
 * autostart entry. The picture is computed for the label's size, and the box is set from the entry
 * itself, at the start and after a failed change.
 */
#include "servers/comum/windows/janelaServidor.h"

#include "finance/pagamentos/funcaoPix.h"
#include "finance/pagamentos/windows/imagemPix.h"
#include "platform/processos/inicioAutomatico.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

QPixmap qrCodeEndereco(const QString& endereco, int lado, QString* erro)
{
    const MatrizQR m = codificarQRCode(endereco, erro);
    if (m.vazia()) return {};
    const QImage modulos = imagemQRCode(m, 4);
    // The division drops the remainder, so the picture stays within lado: modules 33 pixels wide
    // with lado 200 scale by 6 to 198. An image wider than lado keeps scale 1 and exceeds it.
    const int escala = std::max(1, lado / modulos.width());
    return QPixmap::fromImage(modulos.scaled(modulos.size() * escala, Qt::KeepAspectRatio, Qt::FastTransformation));
}

QBoxLayout* montarAreaQrCode(QWidget* pai, QLabel** imagem)
{
    auto* linha = new QHBoxLayout;
    auto* qr = new QLabel(pai);
    qr->setObjectName(QStringLiteral("Image1"));
    qr->setFixedSize(200, 200);
    qr->setAlignment(Qt::AlignCenter);
    qr->hide();
    auto* texto = new QLabel(QStringLiteral("Leia o QRCode ao lado pelo seu Smartphone ou Tablet"), pai);
    texto->setWordWrap(true);
    linha->addWidget(qr);
    linha->addWidget(texto, 1);
    *imagem = qr;
    return linha;
}

bool mostrarQrCodeEndereco(QLabel* imagem, const QString& endereco, QString* erro)
{
    const int lado = std::max(120, std::min(imagem->width(), imagem->height()));
    const QPixmap qr = qrCodeEndereco(endereco, lado, erro);
    if (qr.isNull()) {
        imagem->clear();
        imagem->hide();
        return false;
    }
    imagem->setPixmap(qr);
    imagem->setToolTip(endereco);
    return true;
}

void ligarCaixaInicioAutomatico(QCheckBox* caixa, const QString& nome, const QString& executavel,
                                const QString& pastaTrabalho, std::function<void(const QString&)> falha)
{
    caixa->setText(QStringLiteral("Iniciar Serviço Automaticamente ao Inicializar o Windows"));
    {
        const QSignalBlocker b(caixa);
        caixa->setChecked(inicioAutomaticoRegistrado(nome));
    }
    // clicked is not emitted by setChecked, so putting the box right below does not run this
    // again. The captures are copies because the click comes after this function has returned.
    QObject::connect(caixa, &QCheckBox::clicked, caixa, [=](bool marcada) {
        QString erro;
        const bool ok = marcada ? registrarInicioAutomatico(nome, executavel, pastaTrabalho, &erro)
                                : removerInicioAutomatico(nome, &erro);
        if (ok) return;
        const QSignalBlocker b(caixa);
        caixa->setChecked(inicioAutomaticoRegistrado(nome));
        if (falha) falha(erro);
    });
}
