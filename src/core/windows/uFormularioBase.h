#pragma once
#include "core/registroBuffer.h"
#include "core/windows/uDialogoBase.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// How a line edit shows and stores its column.
enum class FormatoEdicao {
    Texto,      // as typed
    Maiusculas, // letters turned into capitals while typing
    Inteiro,    // digits (and a leading minus); empty stores 0
};

// The frame of every record window Tform<Name>Formulario: one row of a table edited through
// a RegistroBuffer. The caller sets id (an existing row, or a new id from novoId) and shows the
// window modally; on show the row is loaded and edited, or started with valoresNovo() when no
// row has that id. Controls bound with vincular show the row and write their changes into the
// buffer; nothing reaches the database before "Salvar [F4]", which validates, posts (stamped
// with dataupdate and sincronizado) and closes. Esc and "Cancelar [ESC]" close without writing.
//
// A window overrides: valoresNovo(), validar() (tells the user itself), and optionally
// aoMostrar() (permission; false leaves the window closing) and aoCarregar() (after the row is
// shown: names of linked rows, tabs by kind).
class TformFormularioBase : public TformDialogoBase
{
    Q_OBJECT
public:
    QString id;

    RegistroBuffer& registro() { return m_registro; }
    // Validates and posts, staying open. False when refused or failed (the user was told).
    bool gravar();
    // "Salvar [F4]": gravar, then close.
    bool salvar();
    // "Cancelar [ESC]": drops the changes and closes.
    void cancelar();
    // Shows the buffer's values in the bound controls again.
    void exibirRegistro();

    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

protected:
    TformFormularioBase(const QString& nome, const QString& tabela, QWidget* pai);

    virtual QVariantMap valoresNovo() const { return {}; }
    virtual bool validar() { return true; }
    virtual bool aoMostrar() { return true; }
    virtual void aoCarregar() {}
    // After the row was posted: rows that belong with it (an address). False keeps the window
    // open (the window told the user why).
    virtual bool aposGravar() { return true; }

    void vincular(QLineEdit* controle, const QString& campo, FormatoEdicao formato = FormatoEdicao::Texto);
    void vincular(QPlainTextEdit* controle, const QString& campo);
    void vincular(QSpinBox* controle, const QString& campo);
    // Checked stores 1, unchecked 0.
    void vincular(QCheckBox* controle, const QString& campo);
    // Each button's id in the group is the value it stores.
    void vincular(QButtonGroup* grupo, const QString& campo);

    // The bottom bar with "Salvar [F4]" and "Cancelar [ESC]", for the window's layout.
    QWidget* barraBotoes() const { return m_barra; }

    void showEvent(QShowEvent* e) override;

public:
    void done(int resultado) override;

private:
    struct Vinculo
    {
        QString campo;
        std::function<void(const QVariant&)> exibir;
    };
    void definir(const QString& campo, const QVariant& valor);

    RegistroBuffer m_registro;
    QList<Vinculo> m_vinculos;
    QWidget* m_barra;
    bool m_exibindo = false;
    bool m_preparado = false;
};
