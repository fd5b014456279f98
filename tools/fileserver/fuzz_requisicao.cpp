// The file server's reading of a request, under libFuzzer: the HTTP head and
// body as they come off the socket (cut where the input says), the document
// inside, and the folder and file names mapped onto a root.
#include "servidor_arquivos.h"

#include "net/arquivos.h"
#include "net/qesto.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace orvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    static QTemporaryDir raiz;
    static const fileserver::MapaPastas mapa(raiz.path(), QStringLiteral("c:\\loja\\dados"));
    if (tamanho == 0)
        return 0;

    LimitesHttp limites;
    limites.cabecalho = 4096;
    limites.corpo = 65536;
    LeitorHttp leitor(limites);
    // The first byte says where the input is cut, as a socket delivers it in parts.
    const size_t corte = dados[0];
    const QByteArray bytes(reinterpret_cast<const char *>(dados + 1), qsizetype(tamanho - 1));
    auto estado = leitor.acrescenta(bytes.left(qsizetype(corte)));
    if (estado == LeitorHttp::Estado::Incompleto)
        estado = leitor.acrescenta(bytes.mid(qsizetype(corte)));
    if (estado != LeitorHttp::Estado::Completo)
        return 0;

    const RequisicaoHttp &req = leitor.requisicao();
    const QString doc = req.metodo == "GET" ? qesto::documentoDaConsulta(req.consulta) : qesto::documentoDoFormulario(req.corpo);
    const qesto::Documento d(doc);
    const auto pasta = mapa.pasta(d.valor(QStringLiteral("pasta")));
    if (pasta) {
        if (!mapa.dentro(*pasta))
            __builtin_trap();
        mapa.arquivo(*pasta, d.valor(QStringLiteral("arquivo")));
    }
    return 0;
}
