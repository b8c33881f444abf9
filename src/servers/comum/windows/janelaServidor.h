#pragma once
#include <QPixmap>
#include <QString>

#include <functional>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QWidget;

// What the windows of both local servers share: the QR code of the address at which the
// phones reach the server, drawn here from the address itself (no outside service is asked,
// so it works without internet and never goes stale), and the autostart box.

// The address as a QR picture of about lado pixels a side, sharp (whole pixels per module,
// quiet zone of four modules). Null with the reason in erro when it cannot be made.
QPixmap qrCodeEndereco(const QString& endereco, int lado, QString* erro = nullptr);
// The QR area of a server window: the image "Image1" (hidden until a code is shown) beside
// "Leia o QRCode ao lado pelo seu Smartphone ou Tablet". Answers the row; the image in *imagem.
QBoxLayout* montarAreaQrCode(QWidget* pai, QLabel** imagem);
// Shows the address's QR code in the label; on failure the label is hidden and false answered
// with the reason.
bool mostrarQrCodeEndereco(QLabel* imagem, const QString& endereco, QString* erro = nullptr);

// The box "Iniciar Serviço Automaticamente ao Inicializar o Windows": ticked when the user's
// autostart entry nome exists; a click writes the entry that starts executavel from
// pastaTrabalho, or removes it. A failure goes to falha and the box shows the entry as it is.
void ligarCaixaInicioAutomatico(QCheckBox* caixa, const QString& nome, const QString& executavel,
                                const QString& pastaTrabalho, std::function<void(const QString&)> falha);
