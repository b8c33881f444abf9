#pragma once
#include <QLabel>
#include <QString>

class QComboBox;
class QLineEdit;

// What the issuer register and the certificate window share in their emitter settings.

// Both lists get every print queue; the NF-e list, and after its matching the NF-e list too,
// an empty entry at the end. The entry whose name, upper-cased and trimmed, equals the stored
// one is selected.
void preencherImpressorasEmissor(QComboBox* nfce, QComboBox* nfe, const QString& guardadaNFCe,
                                 const QString& guardadaNFe);

// Letters turned into capitals (or small letters) while typing.
void caixaDoCampo(QLineEdit* campo, bool maiusculas);

// A caption that answers a click (it reloads a list, unlocks a field).
class RotuloClicavel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicado();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};
