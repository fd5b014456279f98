#pragma once

// A test e-CNPJ generated once per test program, as orvex-admin would make it.
#include "fiscal/certificado.h"

#include <QDir>
#include <QTemporaryDir>

namespace orvex::teste {

struct CertificadoTeste {
    QString pasta;
    QString pfx;
    QString ac; // the test CA, for verifiers that check the chain
    QString senha;
    QString erro; // why it could not be generated
};

inline const QString cnpjTeste = QStringLiteral("11222333000181");

inline const CertificadoTeste &certificado_teste()
{
    static QTemporaryDir pasta;
    static const CertificadoTeste c = [] {
        CertificadoTeste t;
        t.pasta = pasta.path();
        t.pfx = QDir(t.pasta).filePath(QStringLiteral("certificado.pfx"));
        t.ac = QDir(t.pasta).filePath(QStringLiteral("ac.pem"));
        t.senha = QStringLiteral("senha-de-teste");
        DadosCertificadoTeste d;
        d.cnpj = cnpjTeste;
        d.razaoSocial = QStringLiteral("EMPRESA EXEMPLO LTDA");
        d.pasta = t.pasta;
        d.senha = t.senha;
        d.diasValidade = 30;
        gera_certificado_teste(d, &t.erro);
        return t;
    }();
    return c;
}

// The test certificate read back; check has_value() before use.
inline std::optional<Certificado> certificado_de_teste(QString *erro)
{
    return Certificado::dePfx(certificado_teste().pfx, certificado_teste().senha, erro);
}

} // namespace orvex::teste
