#pragma once
class QObject;
class QValidator;

// The typing rules of the registration wizards' boxes.

// Letters become upper case as they are typed or pasted.
QValidator* validadorMaiusculas(QObject* pai);
// A price as typed in a wizard's price box: digits, one comma, a sign only at the start.
QValidator* validadorPrecoAssistente(QObject* pai);
