#pragma once
#include "sales/impressao/funcaoImpressoraCupom.h"

#include <QFont>
#include <QString>

#include <functional>

class QComboBox;
class QMenu;
class QObject;
class QSlider;
class QWidget;

// What the receipt window and the thermal print window share: the print font as the settings
// keep it, the printer choice, the PDF of a text and the two clipboard copies.

// The print settings both windows offer: the width in columns (sliderColunas, from 20 to
// maximo) and the left margin (cmbMargens: none to five spaces, by index).
QSlider* sliderColunasImpressao(QWidget* pai, int maximo);
QComboBox* comboMargensImpressao(QWidget* pai);

// The windows' font when nothing is stored: Courier New, bold, about 10 points.
FonteINI fontePadraoImpressao();
QFont fonteQt(const FonteINI& f);
FonteINI fonteINI(const QFont& f);

// A receipt's or ticket's text on a queue, as one job: ESC/POS text through our writer when
// the queue is marked as a thermal receipt printer, otherwise the page rendered in the font.
// False with the reason in erro.
bool imprimirTextoFila(const QString& fila, const QString& texto, const QFont& fonte, int colunas,
                       const QString& titulo, QString* erro = nullptr);
// The settings that mark the queue as a thermal receipt printer; true when saved.
bool configurarFilaTermica(QWidget* pai, const QString& fila);

// The system's print dialog over the installed queues; true with the chosen queue's name and
// its position in the list.
bool escolherImpressoraDialogo(QWidget* pai, const QString& atual, QString* nome, int* indice);

// The text as a PDF through the report renderer: A4, the text in its font, kept as typed (lines
// are not wrapped; a text longer than a page goes on to the next). Without caminho a save
// dialog asks ("Salvar PDF"; cancelling does nothing and answers true with an empty
// caminhoGravado); a name without extension gets ".pdf". With abrir the file is then opened in
// the system's viewer. False with the reason in erro.
bool salvarTextoPDF(const QString& texto, const QFont& fonte, const QString& nomeSugerido, QString caminho,
                    QWidget* pai, bool abrir, QString* erro = nullptr, QString* caminhoGravado = nullptr);

// "Copiar Texto..." and "Copiar WhatsApp..." (a monospaced block: ``` before and after), each
// with its message.
void copiarTextoImpressao(const QString& texto);
void copiarTextoWhatsApp(const QString& texto);
// The sharing menu's commands: "Gerar PDF..." runs gerarPDF, the two copies take texto().
void oferecerCompartilhar(QMenu* menu, QObject* contexto, std::function<void()> gerarPDF,
                          std::function<QString()> texto);
