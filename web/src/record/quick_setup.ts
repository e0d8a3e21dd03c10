// Quick Setup: anti-flicker and a 180° shutter for a frame rate on every
// online camera in one click.
import type { PanelStore } from '../store';
import { shutter_label_of } from '../tables/shutter';

export interface QuickSetupPreset {
  label: string;
  /** 1: 50 Hz, 2: 60 Hz. */
  flicker: 1 | 2;
  shutter: number;
  katoShutter: number;
}

export const QUICK_SETUP_PRESETS: readonly QuickSetupPreset[] = [
  { label: '25p', flicker: 1, shutter: 31, katoShutter: 9 },
  { label: '30p', flicker: 2, shutter: 30, katoShutter: 9 },
  { label: '50p', flicker: 1, shutter: 28, katoShutter: 10 },
  { label: '60p', flicker: 2, shutter: 27, katoShutter: 10 },
];

export function quick_setup_tooltip(preset: QuickSetupPreset): string {
  const hertz = preset.flicker === 1 ? '50Hz' : '60Hz';
  return `${hertz} anti-flicker and ${shutter_label_of('genericVisca', preset.shutter)} shutter on every camera that is online`;
}

/**
 * Sends the preset to every online channel. A camera may refuse a shutter
 * while its exposure is still automatic, so each channel gets its actions
 * one after the other, each once the previous one was answered; the
 * channels run side by side.
 */
export async function quick_setup(store: Pick<PanelStore, 'desk' | 'states' | 'is_online' | 'act'>, preset: QuickSetupPreset): Promise<void> {
  const channels = store.desk.channels.flatMap((channel, index) => (store.is_online(index) ? [{ channel, index }] : []));
  await Promise.all(
    channels.map(async ({ channel, index }) => {
      const exposure_auto = store.states[index].exposureAuto;
      await store.act(index, 'setFlicker', preset.flicker);
      if (exposure_auto) await store.act(index, 'setExposureAuto', false);
      await store.act(index, 'setShutter', channel.protocolKind === 'katoVision' ? preset.katoShutter : preset.shutter);
    }),
  );
}
