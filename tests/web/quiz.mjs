// What the quiz says, as its user reads it.

// The choices top to bottom, and each one's verdict as the user reads it, a line a row, the
// blanks at the ends of lines kept.
export const choices = [
  {
    radio: 'RadioButton1', caption: '1', verdict: [
      'Ответ неправильный.',
      'Один спектрумист не ',
      'сможет закрутить ',
      'лампочку, потому что он ',
      'будет смотреть ',
      'трансляцию демопати',
    ],
  },
  {
    radio: 'RadioButton2', caption: '2', verdict: [
      'Ответ неправильный.',
      'Два спектрумиста не ',
      'смогут закрутить ',
      'лампочку, так как первый ',
      'смотрит трансляцию, ',
      'а второй уехал на пати',
    ],
  },
  {
    radio: 'RadioButton3', caption: '4', verdict: [
      'Ответ неправильный.',
      'Четыре спектрумиста не ',
      'смогут закрутить ',
      'лампочку, так как ',
      'дедлаин прошел, а дема ',
      'готова только на половину',
    ],
  },
  {
    radio: 'RadioButton4', caption: '8', verdict: [
      'Ответ неправильный.',
      'Восемь спектрумистов не ',
      'смогут закрутить ',
      'лампочку, так как ',
      'будут кричать ',
      'АМИИИГААААА!!!',
    ],
  },
  {
    radio: 'RadioButton5', caption: '16', verdict: [
      'Ответ неправильный.',
      'Шестнадцать ',
      'спектрумистов не смогут ',
      'закрутить лампочку, так ',
      'как спектрумисты, ',
      'закручивающие лампочку',
      '4-х битные.',
    ],
  },
];

// The verdict for the choice of that radio button.
export const verdictOf = (radio) => choices.find((c) => c.radio === radio).verdict;
