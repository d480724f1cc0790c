// The page's Web Worker: loads the engine, computes each case the page posts, and posts back its
// results, the long arrays as transferred typed arrays and the downloads as Blobs, so that the
// page's own thread never parses or copies a long string.
'use strict';

const cargado = new Promise((listo) => listo(crearMotor()));
cargado.then(() => postMessage({ tipo: 'listo' }), (fallo) => postMessage({ tipo: 'fallo', error: String(fallo) }));

const tipos = { csv: 'text/csv', json: 'application/json', svg: 'image/svg+xml' };
// The per-insulator arrays the table shows, taken out of the case's JSON object.
const columnas = ['tension_pu', 'tension_kv', 'fase_grados'];

onmessage = async ({ data: { id, entrada } }) => {
    const motor = await cargado;
    const r = motor.calcular(entrada);
    if (r.error !== undefined) {
        postMessage({ tipo: 'resultado', id, error: r.error, campo: r.campo });
        return;
    }
    const caso = JSON.parse(r.json);
    const arrays = {};
    for (const c of columnas) {
        if (caso[c]) arrays[c] = Float64Array.from(caso[c]);
        delete caso[c];
    }
    delete caso.potencial_pu;
    const descargas = {};
    for (const [clave, tipo] of Object.entries(tipos)) descargas[clave] = new Blob([r[clave]], { type: tipo });
    postMessage({ tipo: 'resultado', id, caso, arrays, estudio: r.estudio, svg: r.svg, descargas },
        Object.values(arrays).map((a) => a.buffer));
};
