#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

// The serial parameters of the receipt printer's port, as the parameter string the printer
// settings keep ("BAUD=9600 DATA=8 PARITY=N STOP=1 HANDSHAKE=0 ...").
class TfrConfiguraSerial : public QDialog
{
    Q_OBJECT
public:
    explicit TfrConfiguraSerial(QWidget* pai = nullptr);

    QComboBox* cmbPortaSerial;
    QComboBox* cmbBaudRate;
    QComboBox* cmbDataBits;
    QComboBox* cmbParity;
    QComboBox* cmbStopBits;
    QComboBox* cmbHandShaking;
    QCheckBox* chHardFlow;
    QCheckBox* chSoftFlow;
    QSpinBox* seSendBytesCount;
    QSpinBox* seSendBytesInterval;

    void definirPorta(const QString& porta);
    QString porta() const;
    void definirParametros(const QString& parametros);
    QString parametros() const;

private:
    // Handshaking and the two flow boxes say the same thing: each change brings the others in line.
    void alinharControle(int origem);
    bool m_alinhando = false;
};
