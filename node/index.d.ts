// Type declarations of the quorvanite package.

/** Where one recorded value came from. */
export interface Origin {
  /** The field's key: "title", "quality", "release_group", "content_kind", ... */
  field: string;
  /** The normalised value as recorded; may be empty. */
  value: string;
  /** The text of the name the value came from; empty for verdicts. */
  text: string;
  /** UTF-16 index into the name as given (name.slice(begin, end) === text); -1 for verdicts. */
  begin: number;
  end: number;
  confidence: number;
  /** A span the mapping could not turn into a value. */
  unresolved: boolean;
}

export type ContentKind =
  | 'live_action_movie' | 'live_action_series' | 'animated_movie' | 'animated_series' | 'music'
  | 'book_document' | 'comic_manga' | 'software' | 'game' | 'other' | 'movie' | 'series';
export type NumberingKind = 'season_episode' | 'absolute' | 'volume' | 'date' | 'none';
export type PackScope = 'single' | 'episode_batch' | 'volume' | 'season' | 'multi_season' | 'complete';
export type SpecialKind = 'none' | 'ova' | 'special' | 'movie';

/**
 * One parsed name. Texts are '' when empty; labels, verdicts and numbers are
 * null when not known.
 */
export interface Release {
  title: string;
  alternativeTitles: string[];
  episodeTitle: string;
  franchisePrefix: string;
  year: number | null;
  /** "YYYY-MM-DD" */
  airDate: string | null;
  season: number | null;
  seasonEnd: number | null;
  episode: number | null;
  episodeEnd: number | null;
  /** Every episode of the name: [] for none, a range expanded (ranges of 10000 or more: first and last only). */
  episodes: number[];
  absoluteEpisode: number | null;
  absoluteEpisodeEnd: number | null;
  /** "480p" "720p" "1080p" "1440p" "2160p" "4320p" */
  resolution: string | null;
  /** "BluRay" "WEB-DL" "WEBRip" "HDTV" "DVD" "CAM" "Screener" "DCP" "Film" "WEB" "HDRip" */
  source: string | null;
  /** "AV1" "HEVC" "H.264" "XviD" "MPEG-2" "VP9" "VC-1" "WMV" "VVC" "VP8" "RealVideo" */
  videoCodec: string | null;
  audioCodec: string;
  audioChannels: string;
  audioProfile: string;
  /** The preferred HDR format's label; "SDR" for a name without one. */
  hdr: string;
  hdr10: boolean;
  dolbyVision: boolean;
  hdr10Plus: boolean;
  hlg: boolean;
  tenBit: boolean;
  releaseGroup: string;
  releaseGroups: string[];
  /** Language codes of the audio. */
  languages: string[];
  subtitleLanguages: string[];
  container: string;
  platform: string;
  /** "video" "music" "audiobook" "book" "comic" "software" "game" "image" "subtitle" "archive" */
  medium: string | null;
  subtitleFormat: string | null;
  /** The primary edition ("Extended", "Director's Cut", ...). */
  edition: string | null;
  editions: string[];
  /** Music: the performer. */
  artist: string;
  /** Music: the album. */
  album: string;
  /** Books and comics: the author. */
  author: string;
  /** Software: the version. */
  version: string;
  /** Software: the processor architecture. */
  architecture: string;
  /** Books and comics: the volume, issue and chapter numbers. */
  volume: number | null;
  issue: number | null;
  chapter: number | null;
  proper: boolean;
  repack: boolean;
  remux: boolean;
  complete: boolean;
  pack: boolean;
  special: boolean;
  dualAudio: boolean;
  multiAudio: boolean;
  multiSubs: boolean;
  hardSubs: boolean;
  englishDub: boolean;
  lightEncode: boolean;
  aiUpscale: boolean;
  /** The network did not read the name; title and year come from a plain fallback. */
  fallback: boolean;
  revision: number;
  contentKind: ContentKind | null;
  contentConfidence: number;
  adult: boolean | null;
  adultConfidence: number;
  numberingKind: NumberingKind | null;
  numberingConfidence: number;
  packScope: PackScope | null;
  packConfidence: number;
  specialKind: SpecialKind | null;
  specialConfidence: number;
  anime: boolean;
  animeConfidence: number;
  /**
   * The estimated probability, 0 to 1, that every field the record states is
   * right; null when the model ships no calibration for it.
   */
  certainty: number | null;
  /** The certainty is below the model's threshold: a person should check the record before it is used. */
  needsReview: boolean;
  tokenCount: number;
  /** Only with { origins: true }. */
  origins?: Origin[];
}

export interface ParseOptions {
  /** Add the origin records. */
  origins?: boolean;
}

export interface BatchOptions extends ParseOptions {
  /** Worker threads, 0 to 256; 0 or absent lets the library choose. */
  threads?: number;
}

export interface ParserOptions {
  /** The model directory; the default model when absent. */
  modelDir?: string;
}

/** Library failures are Errors with the status's name as code and its number as status. */
export interface QuorvaniteError extends Error {
  code: 'RP_ERROR_ARGUMENT' | 'RP_ERROR_MODEL_FILES' | 'RP_ERROR_MODEL_LOAD' | 'RP_ERROR_OUT_OF_MEMORY'
    | 'RP_ERROR_INTERNAL';
  status: 1 | 2 | 3 | 4 | 5;
}

export class Parser {
  constructor(options?: ParserOptions);
  readonly modelDir: string;
  parse(name: string, options?: ParseOptions): Release;
  /** Present when the library parses paths (see hasParsePath). */
  parsePath?(path: string, options?: ParseOptions): Release;
  /** Parsed on the library's worker threads, off the JavaScript thread; results in the order given. */
  parseBatch(names: string[], options?: BatchOptions): Promise<Release[]>;
  parseBatchSync(names: string[], options?: BatchOptions): Release[];
  /** Frees the model now (batches already running finish first). */
  close(): void;
}

export function parse(name: string, options?: ParseOptions): Release;
export function parseBatch(names: string[], options?: BatchOptions): Promise<Release[]>;
export function parseBatchSync(names: string[], options?: BatchOptions): Release[];
/** Present when the library parses paths. */
export const parsePath: ((path: string, options?: ParseOptions) => Release) | undefined;
/** The network's arithmetic for the whole process; set it before parsing starts. */
export function setAccuracy(accuracy: 'exact' | 'fast'): void;
export function getAccuracy(): 'exact' | 'fast';
/** The model directory the module-level functions and new Parser() use, or null. */
export function defaultModelDir(): string | null;
export const abiVersion: number;
export const hasParsePath: boolean;
