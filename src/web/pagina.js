// The page's script: reads the form, has the engine compute the case, and shows its results,
// chart and downloads, or the reason the case is refused.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const campos = ['aisladores', 'C', 'm', 'CT', 'CC', 'unidad', 'kv'];
  const descargas = {
    csv: ['descargar-csv', 'text/csv', '.csv'],
    json: ['descargar-json', 'application/json', '.json'],
    svg: ['descargar-svg', 'image/svg+xml', '.svg'],
  };
  // Up to this many insulators the case of the fields is computed again as they change; a
  // longer string waits for the button, since its table takes the browser a while to draw.
  const aisladoresAlVuelo = 1000;
  // A longer table is drawn only when asked for: a browser takes about a second for every
  // 10,000 rows, and the CSV download holds them all anyway.
  const filasSinPedir = 10000;

  let motor = null;
  // The name of the case file, as opened; it gives the case its title when the file has none.
  let archivo = 'caso.toml';
  let enlaces = [];
  // The results shown, whose table may still be drawn.
  let mostrado = null;

  const usaArchivo = () => $('caso').value.trim() !== '';

  function entrada() {
    const e = { caso: usaArchivo() ? $('caso').value : '', archivo };
    for (const c of campos) e[c] = $(c).value.trim();
    return e;
  }

  function vaciar() {
    $('resultados').classList.add('sin-resultados');
    $('error').textContent = '';
    $('eficiencia').textContent = '';
    $('mas-solicitado').textContent = '';
    $('mas-solicitado-detalle').textContent = '';
    $('resumen').textContent = '';
    $('grafico').replaceChildren();
    $('tabla').tBodies[0].replaceChildren();
    $('aviso-tabla').hidden = true;
    mostrado = null;
    for (const url of enlaces) URL.revokeObjectURL(url);
    enlaces = [];
    for (const [id] of Object.values(descargas)) $(id).removeAttribute('href');
    for (const c of [...campos, 'caso']) $(c).removeAttribute('aria-invalid');
  }

  const pu = (x) => x.toFixed(5);
  const porcentaje = (x) => (100 * x).toFixed(2);
  const kv = (x) => x.toFixed(3);

  // A name for the downloaded files from the case's title.
  function nombreDe(titulo) {
    const nombre = titulo.normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/[^A-Za-z0-9._-]+/g, '-')
      .replace(/^[-.]+|-+$/g, '');
    return nombre || 'caso';
  }

  // One row per insulator, the most stressed one marked.
  function llenarTabla(r) {
    const tension = r.tension_kv;
    const filas = new Array(r.aisladores);
    for (let k = 0; k < r.aisladores; ++k) {
      const v = r.tension_pu[k];
      const clase = k + 1 === r.mas_solicitado.aislador ? ' class="mas"' : '';
      filas[k] = `<tr${clase}><td>${k + 1}</td><td>${pu(v)}</td><td>${porcentaje(v)}</td><td>` +
        `${tension === undefined ? '' : kv(tension[k])}</td></tr>`;
    }
    $('tabla').tBodies[0].innerHTML = filas.join('');
    $('aviso-tabla').hidden = true;
  }

  function mostrar(resultado) {
    $('resultados').classList.remove('sin-resultados');
    const r = JSON.parse(resultado.json);
    const n = r.aisladores;
    const faseTierra = r.tension_fase_tierra_kv;
    const mas = r.mas_solicitado;
    $('eficiencia').textContent = `${porcentaje(r.eficiencia)} %`;
    $('mas-solicitado').textContent = `n.º ${mas.aislador}`;
    $('mas-solicitado-detalle').textContent = `${pu(mas.tension_pu)} pu · ${porcentaje(mas.tension_pu)} %` +
      (faseTierra === undefined ? '' : ` · ${kv(r.tension_kv[mas.aislador - 1])} kV`);
    $('resumen').textContent = `${r.titulo} · ${n} ${n === 1 ? 'aislador' : 'aisladores'}` +
      (faseTierra === undefined ? ' · sin tensión' : ` · ${kv(faseTierra)} kV fase-tierra`) +
      ` · reparto uniforme ${porcentaje(1 / n)} % · menos solicitado n.º ${r.menos_solicitado.aislador}` +
      ` (${porcentaje(r.menos_solicitado.tension_pu)} %)`;

    mostrado = r;
    if (n <= filasSinPedir) {
      llenarTabla(r);
    } else {
      $('filas-tabla').textContent = n.toLocaleString('es');
      $('aviso-tabla').hidden = false;
    }

    const svg = new DOMParser().parseFromString(resultado.svg, 'image/svg+xml').documentElement;
    $('grafico').replaceChildren(document.importNode(svg, true));

    const nombre = nombreDe(r.titulo);
    for (const [clave, [id, tipo, final]] of Object.entries(descargas)) {
      const url = URL.createObjectURL(new Blob([resultado[clave]], { type: tipo }));
      enlaces.push(url);
      $(id).href = url;
      $(id).download = nombre + final;
    }
  }

  function calcular() {
    if (!motor) return;
    vaciar();
    $('resultados').classList.remove('anterior');
    $('estado').textContent = '';
    const resultado = motor.calcular(entrada());
    if (resultado.error !== undefined) {
      $('error').textContent = resultado.error;
      if (resultado.campo && $(resultado.campo)) $(resultado.campo).setAttribute('aria-invalid', 'true');
      return;
    }
    mostrar(resultado);
  }

  // The fields change: their case is computed again while it is short. The case file is
  // computed when it is opened, with the button, or with Ctrl+Enter.
  function cambio() {
    $('caso-simple').classList.toggle('sin-uso', usaArchivo());
    const n = Number($('aisladores').value);
    if (usaArchivo() || !(n <= aisladoresAlVuelo)) {
      $('resultados').classList.add('anterior');
      $('estado').textContent = 'Los resultados son los del caso anterior: pulse Calcular.';
      return;
    }
    calcular();
  }

  $('formulario').addEventListener('submit', (evento) => {
    evento.preventDefault();
    calcular();
  });
  for (const c of campos) $(c).addEventListener('input', cambio);
  $('caso').addEventListener('input', () => {
    if (!usaArchivo()) archivo = 'caso.toml';
    cambio();
  });
  $('tabla-completa').addEventListener('click', () => {
    if (mostrado) llenarTabla(mostrado);
  });
  $('caso').addEventListener('keydown', (evento) => {
    if (evento.key === 'Enter' && (evento.ctrlKey || evento.metaKey)) $('formulario').requestSubmit();
  });
  $('abrir').addEventListener('change', async () => {
    const elegido = $('abrir').files[0];
    if (!elegido) return;
    $('caso').value = await elegido.text();
    archivo = elegido.name;
    $('abrir').value = '';
    $('caso-simple').classList.toggle('sin-uso', usaArchivo());
    calcular();
  });

  // A browser without WebAssembly makes the engine throw at once rather than reject.
  new Promise((listo) => listo(crearMotor())).then((m) => {
    motor = m;
    $('calcular').disabled = false;
    calcular();
  }, (fallo) => {
    $('estado').textContent = '';
    $('error').textContent = `No se pudo cargar el motor de cálculo: ${fallo}`;
  });
})();
