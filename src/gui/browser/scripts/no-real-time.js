(function () {
  ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel', 'RTCIceCandidate',
   'RTCSessionDescription', 'RTCRtpSender', 'RTCRtpReceiver', 'RTCRtpTransceiver',
   'RTCDtlsTransport', 'RTCIceTransport', 'RTCSctpTransport', 'RTCCertificate',
   'RTCDTMFSender', 'RTCPeerConnectionIceEvent', 'RTCDataChannelEvent', 'RTCTrackEvent',
   'RTCError', 'RTCErrorEvent', 'RTCStatsReport', 'RTCEncodedAudioFrame',
   'RTCEncodedVideoFrame'].forEach(function (n) {
    try {
      Object.defineProperty(window, n, { value: undefined, writable: false, configurable: false });
    } catch (e) {}
  });
})();
