'use strict';
// Where the default model directory is, looked for as the command-line tool
// does: the variable QUORVANITE_MODEL_DIR, then the model installed beside the
// library (share/quorvanite/models/default under its install prefix), then the
// models/default of the source checkout this package sits in. A directory
// counts when it holds the network file; the library checks the rest and says
// what is missing.
const fs = require('node:fs');
const path = require('node:path');
const { locate, packageDir } = require('../scripts/locate');

const MODEL_VARIABLE = 'QUORVANITE_MODEL_DIR';
const INSTALLED = path.join('share', 'quorvanite', 'models', 'default');

function modelCandidates() {
  const candidates = [];
  const found = locate();
  if (found && !found.source) {
    // the prefix above lib/ or lib/<multiarch>/
    candidates.push(path.resolve(found.libDir, '..', INSTALLED), path.resolve(found.libDir, '..', '..', INSTALLED));
  }
  candidates.push(path.resolve(packageDir, '..', 'models', 'default'));
  return candidates;
}

function findModelDir() {
  const explicit = process.env[MODEL_VARIABLE];
  if (explicit) return explicit;
  return modelCandidates().find((dir) => fs.existsSync(path.join(dir, 'segmenter.bin'))) ?? null;
}

function modelNotFound() {
  const error = new Error(`quorvanite: no model directory found; set ${MODEL_VARIABLE} or pass ` +
    `{ modelDir } (looked in ${modelCandidates().join(', ')})`);
  error.code = 'ERR_MODEL_NOT_FOUND';
  return error;
}

module.exports = { findModelDir, modelNotFound, MODEL_VARIABLE };
