'use strict';
// Preprocessor definitions for what the library's header offers, so the addon
// builds against libraries with and without the optional functions.
const fs = require('node:fs');
const path = require('node:path');
const { locate } = require('./locate');

const found = locate();
const header = found ? fs.readFileSync(path.join(found.includeDir, 'quorvanite', 'quorvanite.h'), 'utf8') : '';
const features = [];
if (/\brp_parse_path\s*\(/.test(header)) features.push('QUORVANITE_NODE_HAS_PATHS');
// Minor version 1: the non-video fields and the certainty.
if (/\brp_needs_review\s*\(/.test(header)) features.push('QUORVANITE_NODE_HAS_MINOR_1');
process.stdout.write(features.length ? features.join(' ') : 'QUORVANITE_NODE_NO_OPTIONAL_FEATURES');
