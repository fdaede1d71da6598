'use strict';
// Where the addon gets the library from. A package that sits in a source
// checkout (node/ beside CMakeLists.txt and include/quorvanite/) builds the
// library into the checkout's build/ and links it there; anywhere else it links the
// installed library that pkg-config (or the /usr/local and /usr prefixes)
// knows. binding.gyp asks this script for its paths, so the install script and
// a bare `node-gyp rebuild` agree.
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const packageDir = path.resolve(__dirname, '..');
const HEADER = path.join('quorvanite', 'quorvanite.h');

function checkoutDir() {
  const root = path.resolve(packageDir, '..');
  const isCheckout = fs.existsSync(path.join(root, 'CMakeLists.txt')) &&
    fs.existsSync(path.join(root, 'include', HEADER));
  return isCheckout ? root : null;
}

function pkgConfig(variable) {
  try {
    return execFileSync('pkg-config', [`--variable=${variable}`, 'quorvanite'],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim() || null;
  } catch {
    return null;
  }
}

function installedLibrary() {
  const fromPkgConfig = { includeDir: pkgConfig('includedir'), libDir: pkgConfig('libdir') };
  const candidates = fromPkgConfig.includeDir && fromPkgConfig.libDir ? [fromPkgConfig] : [];
  for (const prefix of ['/usr/local', '/usr']) {
    for (const lib of ['lib', 'lib64', path.join('lib', 'x86_64-linux-gnu')]) {
      candidates.push({ includeDir: path.join(prefix, 'include'), libDir: path.join(prefix, lib) });
    }
  }
  return candidates.find((c) => fs.existsSync(path.join(c.includeDir, HEADER)) &&
    fs.existsSync(path.join(c.libDir, 'libquorvanite.so')));
}

// { source, buildDir, includeDir, libDir, rpath } for a checkout; { includeDir,
// libDir, rpath } for an installed library; null when neither is there.
function locate() {
  const source = checkoutDir();
  if (source) {
    // The checkout's Release build folder, the one scripts/run.sh makes with
    // the same options, so neither rebuilds what the other built.
    const buildDir = path.join(source, 'build');
    return {
      source,
      buildDir,
      includeDir: path.join(source, 'include'),
      libDir: buildDir,
      // node/build/Release/quorvanite.node -> build/, so the checkout may move.
      rpath: '$$ORIGIN/../../../build',
    };
  }
  const installed = installedLibrary();
  return installed ? { ...installed, rpath: installed.libDir } : null;
}

module.exports = { locate, packageDir };

if (require.main === module) {
  const found = locate();
  const key = process.argv[2];
  if (!found || !(key in found)) {
    console.error(found ? `locate.js: unknown key ${key}` :
      'locate.js: no quorvanite checkout above this package and no installed libquorvanite');
    process.exit(1);
  }
  process.stdout.write(found[key]);
}
