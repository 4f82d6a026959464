// Long work on the page goes in slices: between two, the page handles its
// events and paints when a frame is due.
export const yieldToPage = () => new Promise((resolve) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => resolve();
  channel.port2.postMessage(null);
});
