'use strict';
// npm's install step: builds the library (from the checkout this package sits
// in, with CMake, Release, no tests), makes sure node-addon-api is at hand and
// builds the addon with npm's own node-gyp against the headers of the running
// Node. Nothing is downloaded except npm packages: node-gyp gets --nodedir, so
// it never fetches a header tarball.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { locate, packageDir } = require('./locate');

function run(command, args, options = {}) {
  console.log(`> ${command} ${args.join(' ')}`);
  const outcome = spawnSync(command, args, { stdio: 'inherit', cwd: packageDir, ...options });
  if (outcome.error) throw outcome.error;
  if (outcome.status !== 0) {
    throw new Error(`${path.basename(command)} failed with status ${outcome.status}`);
  }
}

// The options are those of scripts/run.sh, read from the file it reads them
// from, so that a build/ configured otherwise is set back.
function buildLibrary(found) {
  const jobs = String(Math.max(1, os.availableParallelism ? os.availableParallelism() : os.cpus().length));
  run('cmake', ['-C', path.join(found.source, 'scripts', 'release-options.cmake'),
    '-S', found.source, '-B', found.buildDir]);
  run('cmake', ['--build', found.buildDir, '-j', jobs, '--target', 'quorvanite']);
}

// npm links a folder that lies outside the installing project instead of
// copying it, and then installs none of its dependencies; the header-only
// node-addon-api is fetched into the package's own node_modules in that case.
function ensureAddonApi() {
  try {
    require.resolve('node-addon-api', { paths: [packageDir] });
    return;
  } catch {
    // not installed next to the package
  }
  const npm = npmCli();
  const [command, prefix] = npm && npm.endsWith('.js') ? [process.execPath, [npm]] : ['npm', []];
  run(command, [...prefix, 'install', '--no-save', '--no-package-lock', '--ignore-scripts',
    '--no-audit', '--no-fund', '--omit=dev']);
}

// The folder whose include/node/ holds the running Node's headers (/usr for
// Debian's nodejs, the installation prefix for the official builds).
function nodeHeadersDir() {
  const candidates = [process.env.npm_config_nodedir, path.resolve(path.dirname(process.execPath), '..'), '/usr']
    .filter(Boolean);
  const found = candidates.find((dir) => fs.existsSync(path.join(dir, 'include', 'node', 'node_api.h')));
  if (!found) {
    throw new Error(`no Node headers (include/node/node_api.h) under ${candidates.join(', ')}; ` +
      'install them (Debian: apt-get install libnode-dev) or set npm_config_nodedir');
  }
  return found;
}

// The npm command line (npm-cli.js): the one running this script, else the
// first npm on PATH.
function npmCli() {
  if (process.env.npm_execpath) return process.env.npm_execpath;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, 'npm');
    if (fs.existsSync(candidate)) return fs.realpathSync(candidate);
  }
  return null;
}

// The node-gyp that npm uses (bundled with it, or Debian's node-gyp package),
// so nothing else has to be installed: [command, ...arguments].
function nodeGyp() {
  const npm = npmCli();
  const scripts = [
    process.env.npm_config_node_gyp,
    npm && path.resolve(path.dirname(npm), '..', 'node_modules', 'node-gyp', 'bin', 'node-gyp.js'),
  ];
  try {
    scripts.push(require.resolve('node-gyp/bin/node-gyp.js'));
  } catch {
    // not on node's module path
  }
  const script = scripts.find((candidate) => candidate && fs.existsSync(candidate));
  return script ? [process.execPath, script] : ['node-gyp'];
}

function main() {
  const found = locate();
  if (!found) {
    throw new Error('quorvanite: this package is neither inside a source checkout (node/ of the repository) ' +
      'nor can it find an installed libquorvanite (pkg-config quorvanite, /usr/local, /usr)');
  }
  if (found.source) buildLibrary(found);
  ensureAddonApi();
  const [command, ...gyp] = nodeGyp();
  run(command, [...gyp, 'rebuild', `--nodedir=${nodeHeadersDir()}`]);
}

try {
  main();
} catch (error) {
  console.error(`quorvanite install: ${error.message}`);
  process.exit(1);
}
