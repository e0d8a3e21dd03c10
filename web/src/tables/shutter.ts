// Shutter codes and their labels. Lookups go by code, never by position.
import type { ProtocolKind } from './catalogues';

export interface ShutterRow {
  code: number;
  label: string;
}

const rows = (first: number, labels: string[]): ShutterRow[] => labels.map((label, i) => ({ code: first + i, label }));

/** Every protocol but Kato Vision: codes 9..34. */
export const ShutterTable: readonly ShutterRow[] = rows(9, [
  '1/8000', '1/6400', '1/5000', '1/4000', '1/3200', '1/2500', '1/2000', '1/1600', '1/1250', '1/1000',
  '1/800', '1/640', '1/500', '1/400', '1/320', '1/240', '1/200', '1/160', '1/120', '1/100',
  '1/80', '1/60', '1/50', '1/40', '1/30', '1/25',
]);

/** Kato Vision: codes 0..11. */
export const KatoShutterTable: readonly ShutterRow[] = rows(0, [
  '1', '1/2', '1/3', '1/5', '1/8', '1/10', '1/15', '1/20', '1/25', '1/50', '1/100', '1/200',
]);

export function shutter_table(kind: ProtocolKind): readonly ShutterRow[] {
  return kind === 'katoVision' ? KatoShutterTable : ShutterTable;
}

/** The label of `code` in the protocol's table; "—" when the table has no such code. */
export function shutter_label_of(kind: ProtocolKind, code: number): string {
  return shutter_table(kind).find((row) => row.code === code)?.label ?? '—';
}

/** The position (from 0) of `code` in the protocol's table; 0 when the table has no such code. */
export function shutter_position_of(kind: ProtocolKind, code: number): number {
  return Math.max(0, shutter_table(kind).findIndex((row) => row.code === code));
}
